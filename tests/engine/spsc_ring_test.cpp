#include "engine/spsc_ring.hpp"
#include "engine/stereo_frame.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace quill {
namespace {

using Box = std::unique_ptr<int>;

// A move-only element type that proves values are moved, never copied: a push
// that fails must hand back the very same allocation.
TEST(SpscRing, CapacityFourTakesFourAndHandsTheFifthBackUntouched) {
    auto [tx, rx] = SpscRing<Box>::create(4);
    EXPECT_EQ(tx.capacity(), 4u);
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(tx.push(std::make_unique<int>(i)));
    EXPECT_EQ(rx.size(), 4u);

    auto fifth = std::make_unique<int>(4);
    const int* fifth_addr = fifth.get();
    EXPECT_FALSE(tx.push(std::move(fifth)));
    ASSERT_EQ(fifth.get(), fifth_addr);
    EXPECT_EQ(*fifth, 4);

    auto first = rx.pop();
    ASSERT_TRUE(first && *first);
    EXPECT_EQ(**first, 0);
    ASSERT_TRUE(tx.push(std::move(fifth)));
    EXPECT_EQ(fifth, nullptr);

    for (int want = 1; want <= 4; ++want) {
        auto v = rx.pop();
        ASSERT_TRUE(v && *v);
        EXPECT_EQ(**v, want);
    }
    EXPECT_EQ(rx.pop(), std::nullopt);
    EXPECT_EQ(rx.size(), 0u);
}

// Full and empty must be told apart wherever the two positions stand,
// including when the producer has wrapped past 2 * capacity - 1 and the
// consumer has not yet.
TEST(SpscRing, FullAndEmptyHoldAtEveryPositionAndWrap) {
    for (std::uint64_t cap : {1u, 2u, 3u, 4u, 7u}) {
        for (std::uint64_t offset = 0; offset <= 3 * cap; ++offset) {
            SCOPED_TRACE(testing::Message() << "capacity " << cap << " offset " << offset);
            auto [tx, rx] = SpscRing<std::uint64_t>::create(cap);
            std::uint64_t next_in = 0, next_out = 0;
            for (std::uint64_t i = 0; i < offset; ++i) {  // one in, one out
                ASSERT_TRUE(tx.push(next_in++));
                ASSERT_EQ(rx.pop(), next_out++);
                ASSERT_EQ(rx.pop(), std::nullopt);
            }
            for (std::uint64_t i = 0; i < cap; ++i) ASSERT_TRUE(tx.push(next_in++));
            ASSERT_FALSE(tx.push(std::uint64_t{999}));
            ASSERT_EQ(rx.size(), cap);
            for (std::uint64_t i = 0; i < cap; ++i) ASSERT_EQ(rx.pop(), next_out++);
            ASSERT_EQ(rx.pop(), std::nullopt);
            ASSERT_EQ(rx.size(), 0u);
            ASSERT_TRUE(tx.push(next_in));  // usable again after draining
            ASSERT_EQ(rx.pop(), next_in);
        }
    }
}

TEST(SpscRing, StereoRingCarriesFramesByValue) {
    auto [tx, rx] = new_stereo(3);
    EXPECT_EQ(rx.capacity(), 3u);
    const StereoFrame frame{0.25f, -0.5f};
    ASSERT_TRUE(tx.push(frame));
    auto got = rx.pop();
    ASSERT_TRUE(got);
    EXPECT_EQ(got->left, 0.25f);
    EXPECT_EQ(got->right, -0.5f);
}

// Records how often each element id is destroyed; moved-from shells don't count.
struct Tracked {
    static inline std::vector<int> destroyed;
    int id;
    explicit Tracked(int i) : id(i) {
        if (destroyed.size() <= static_cast<std::size_t>(i)) destroyed.resize(i + 1, 0);
    }
    Tracked(Tracked&& o) noexcept : id(std::exchange(o.id, -1)) {}
    Tracked& operator=(Tracked&&) = delete;
    ~Tracked() {
        if (id >= 0) ++destroyed[id];
    }
};

enum class FirstDropped { Producer, Consumer };

// Every element is destroyed exactly once, whichever end goes first: the
// popped ones by their taker, the refused one by its caller, the queued ones
// by the end dropped last. The first drop destroys nothing; the remaining end
// keeps working until it goes too (leaks and double frees of the ring block
// itself show up under the address sanitizer).
TEST(SpscRing, EveryElementIsDestroyedOnceWhicheverEndIsDroppedFirst) {
    for (auto order : {FirstDropped::Producer, FirstDropped::Consumer}) {
        for (int left_queued : {0, 1, 4}) {
            SCOPED_TRACE(testing::Message() << (order == FirstDropped::Producer ? "producer" : "consumer")
                                            << " first, " << left_queued << " queued");
            Tracked::destroyed.clear();
            int made = 0;
            auto ends = SpscRing<Tracked>::create(4);
            // Ends handed to new owners, as ring ends travel inside commands.
            std::optional<RingProducer<Tracked>> tx(std::move(ends.producer));
            std::optional<RingConsumer<Tracked>> rx(std::move(ends.consumer));
            EXPECT_FALSE(ends.producer);
            EXPECT_FALSE(ends.consumer);

            for (int i = 0; i < 6; ++i) {  // move the positions past a wrap of the slots
                ASSERT_TRUE(tx->push(Tracked(made++)));
                ASSERT_TRUE(rx->pop());
            }
            for (int i = 0; i < left_queued; ++i) ASSERT_TRUE(tx->push(Tracked(made++)));
            if (left_queued == 4) {
                Tracked refused(made++);
                EXPECT_FALSE(tx->push(std::move(refused)));
                EXPECT_GE(refused.id, 0);
            }
            const auto destroyed_before = Tracked::destroyed;

            if (order == FirstDropped::Producer) {
                tx.reset();
                EXPECT_EQ(Tracked::destroyed, destroyed_before);
                EXPECT_TRUE(rx->is_closed());
                if (left_queued > 0) {  // the consumer still drains what was sent
                    auto v = rx->pop();
                    ASSERT_TRUE(v);
                    EXPECT_EQ(v->id, 6);
                }
                rx.reset();
            } else {
                rx.reset();
                EXPECT_EQ(Tracked::destroyed, destroyed_before);
                if (left_queued == 0) {  // the producer may still push; the last drop frees it
                    ASSERT_TRUE(tx->push(Tracked(made++)));
                }
                tx.reset();
            }
            ASSERT_EQ(Tracked::destroyed.size(), static_cast<std::size_t>(made));
            for (int id = 0; id < made; ++id) EXPECT_EQ(Tracked::destroyed[id], 1) << "element " << id;
        }
    }
}

TEST(SpscRing, MoveAssigningAnEndDropsTheEndItReplaces) {
    Tracked::destroyed.clear();
    auto [tx_old, rx_old] = SpscRing<Tracked>::create(2);
    auto [tx_new, rx_new] = SpscRing<Tracked>::create(2);
    ASSERT_TRUE(tx_old.push(Tracked(0)));
    rx_old = std::move(rx_new);  // the old ring keeps only its producer end
    EXPECT_EQ(Tracked::destroyed, std::vector<int>{0});
    tx_old = std::move(tx_new);  // now the old ring is gone with its element
    EXPECT_EQ(Tracked::destroyed, std::vector<int>{1});
    ASSERT_TRUE(tx_old.push(Tracked(1)));
    auto v = rx_old.pop();
    ASSERT_TRUE(v);
    EXPECT_EQ(v->id, 1);
}

}  // namespace
}  // namespace quill
