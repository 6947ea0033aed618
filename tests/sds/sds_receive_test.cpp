// Sample Dump reception: headers, packets, ACKs, the files written and their
// names, and the dumps that are refused.
#include "sds/sds_receive.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "sds/sds_names.hpp"
#include "sds_sender.hpp"
#include "support/temp_dir.hpp"

namespace quill {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace sds_test;

// Feeds sample dump messages to sds_receive and checks its replies, its status texts and the WAV
// files it writes. The fixture holds the receiver's state between calls, so a test is a sequence:
// a header opens a transfer, data packets fill it, and the packet that reaches the announced
// length saves the file. Name messages may come before, during or after that, and the armed folder
// decides whether anything is accepted. Results are read back from disk with the helpers here.
struct Wav {
    int channels = 0;
    std::vector<std::int16_t> samples;  // interleaved
    std::size_t frames() const { return channels ? samples.size() / channels : 0; }
};

// Expects a plain 44-byte WAV header with 16-bit samples after it, and takes the channel count
// from the low byte at offset 22. The samples are copied as they lie, which needs a little-endian
// machine. A shorter file gives a Wav with 0 channels, for which frames() returns 0 instead of
// dividing by zero.
Wav read_wav(const fs::path& path) {
    const auto bytes = test_support::read_whole_file<std::vector<char>>(path);
    Wav wav;
    if (bytes.size() < 44) return wav;
    wav.channels = static_cast<unsigned char>(bytes[22]);
    wav.samples.resize((bytes.size() - 44) / 2);
    std::memcpy(wav.samples.data(), bytes.data() + 44, wav.samples.size() * 2);
    return wav;
}

std::vector<std::string> files_in(const fs::path& dir) {
    std::vector<std::string> names;
    if (!fs::exists(dir)) return names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    // Directory iteration has no fixed order, so the names are sorted to be comparable with a
    // literal list.
    std::sort(names.begin(), names.end());
    return names;
}

// 48000 Hz as a sample period: 1e9 / 20833 rounds down to 48000.
constexpr std::uint32_t PERIOD_48K = 20833;

class SdsTest : public test_support::TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        // The folder is named but not created, so tests that don't create it also show that the
        // receiver does.
        folder = dir_ / "upload";
        armed = folder;
    }

    // Passes the folder armed at this moment, so a test can disarm or redirect it between two
    // messages of the same transfer.
    SdsResult send(const Bytes& message, SdsClock::time_point at) {
        return sds_receive(state, message, armed, at);
    }
    SdsResult send(const Bytes& message) { return send(message, t0); }

    // Sends the data packets of `values` (offset binary) and returns the results.
    std::vector<SdsResult> send_data(unsigned bits, const std::vector<std::uint32_t>& values) {
        // A packet has 120 data bytes and a word takes one byte per 7 bits, rounded up: 12 bits
        // need 2 bytes, so 60 words fit; 16 bits need 3, so 40 fit.
        const std::size_t per_packet = 120 / ((bits + 6) / 7);
        std::vector<SdsResult> results;
        // Packet numbers start at 0 on every call, so the values of one dump belong in one call.
        // An empty list sends nothing, and callers that take back() need at least one value.
        for (std::size_t at = 0, p = 0; at < values.size(); at += per_packet, ++p) {
            const std::vector<std::uint32_t> part(values.begin() + at,
                                                  values.begin() + std::min(values.size(), at + per_packet));
            results.push_back(send(data_packet(static_cast<std::uint8_t>(p), bits, part)));
        }
        return results;
    }

    // A whole mono dump at 48000 Hz, 16 bits; the result of its last packet.
    SdsResult dump(std::uint16_t number, const std::vector<std::uint32_t>& values) {
        send(header(number, 16, PERIOD_48K, static_cast<std::uint32_t>(values.size())));
        return send_data(16, values).back();
    }

    SdsReceiveState state;
    fs::path folder;
    std::optional<fs::path> armed;
    // A fixed time in place of the real clock; late messages are sent at t0 plus some seconds, so
    // no test has to wait.
    SdsClock::time_point t0 = SdsClock::time_point{} + 1000s;
};

std::string numbered_name(int n) {
    char name[16];
    std::snprintf(name, sizeof name, "SDS%03d.wav", n);
    return name;
}

TEST_F(SdsTest, TwelveBitMonoDumpIsAcknowledgedPacketByPacketAndSaved) {
    // A period of 22400 ns is 1e9 / 22400 = 44642.86 Hz, cut to 44642.
    SdsResult h = send(header(5, 12, 22400, 100));
    ASSERT_TRUE(h.is_sds);
    EXPECT_EQ(h.reply, ack(0));
    EXPECT_EQ(h.text, "UPLOAD HERE: receiving 100 samples (44642 Hz)");
    EXPECT_FALSE(h.finished);

    std::vector<std::uint32_t> values(120, 2048);  // 120 words: 40 past the header's length
    // Sixty 12-bit words fit a packet, so the second one reaches sample 100 after 40 of its words
    // and ends the transfer; the rest must be ignored.
    const auto results = send_data(12, values);
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].reply, ack(0));
    EXPECT_FALSE(results[0].text);
    EXPECT_FALSE(results[0].finished);
    EXPECT_EQ(results[1].reply, ack(1));
    EXPECT_EQ(results[1].text, "UPLOAD HERE: SDS005 saved");
    EXPECT_TRUE(results[1].saved);
    EXPECT_TRUE(results[1].finished);
    EXPECT_FALSE(state.transfer);

    const Wav wav = read_wav(folder / "SDS005.wav");
    EXPECT_EQ(wav.channels, 1);
    // 100 * 48000 / 44642 = 107.5, rounded down.
    EXPECT_EQ(wav.frames(), 107u);  // 100 samples at 44642 Hz written at 48000 Hz
}

TEST_F(SdsTest, SampleValuesDecodeForEveryWordSize) {
    struct Case {
        unsigned bits;
        std::vector<std::uint32_t> values;
        std::vector<std::int16_t> expected;
    };
    // The middle of the range is silence and full scale is 32767: with 8 bits, 255 gives 127 / 128
    // * 32767 = 32511. Halves round away from zero, so 3072 in 12 bits is 16383.5 and becomes
    // 16384.
    const Case cases[] = {
        {8, {0, 128, 255}, {-32767, 0, 32511}},
        {12, {0, 2048, 3072}, {-32767, 0, 16384}},
        {16, {0, 32768, 65535}, {-32767, 0, 32766}},
        {20, {0, 1 << 19, (1 << 20) - 1}, {-32767, 0, 32767}},
        {24, {0, 1 << 23, 3u << 22}, {-32767, 0, 16384}},
        {28, {0, 1 << 27, (1u << 28) - 1}, {-32767, 0, 32767}},
    };
    std::uint16_t number = 0;
    for (const Case& c : cases) {
        send(header(number, c.bits, PERIOD_48K, static_cast<std::uint32_t>(c.values.size())));
        const SdsResult r = send_data(c.bits, c.values).back();
        ASSERT_TRUE(r.saved) << c.bits << " " << r.text.value_or("");
        EXPECT_EQ(read_wav(folder / numbered_name(number)).samples, c.expected) << c.bits << " bits";
        // A new number for each case gives each dump its own free file name, the one read back
        // above.
        ++number;
    }
}

TEST_F(SdsTest, SixteenBitGroupsAreJoinedFirstByteMostSignificant) {
    send(header(0, 16, PERIOD_48K, 2));
    // Three bytes make a word. 0x40 first is bit 20 of 21, and dropping the 5 filler bits leaves
    // 32768, which is silence. Read in the opposite order it would come out close to the minimum.
    Bytes packet{0xF0, 0x7E, 0x00, 0x02, 0x00, 0x40, 0x00, 0x00, 0x00, 0x00, 0x00};
    packet.resize(125, 0);
    packet.push_back(0xF7);  // no checksum byte: nothing to check
    const SdsResult r = send(packet);
    ASSERT_TRUE(r.saved);
    EXPECT_EQ(read_wav(folder / "SDS000.wav").samples, (std::vector<std::int16_t>{0, -32767}));
}

TEST_F(SdsTest, RatesAndChannelsOfBothHeaderKinds) {
    // A period of 0 gives no rate to compute, so 48000 Hz is assumed. Each header in this test
    // simply replaces the transfer opened by the one before.
    EXPECT_EQ(send(header(1, 16, 0, 10)).text, "UPLOAD HERE: receiving 10 samples (48000 Hz)");
    EXPECT_EQ(send(extended_header(1, 16, 0, 0, 10, 0)).text,
              "UPLOAD HERE: receiving 10 samples (48000 Hz)");
    EXPECT_EQ(state.transfer->channels, 1u);
    // The fraction counts in units of 1 / 2^28 Hz, so 1 << 27 is half a hertz and 44100.5 rounds
    // up to 44101; one unit less rounds down. The length counts words over all channels: 10 words
    // in 2 channels are 5 samples.
    EXPECT_EQ(send(extended_header(1, 16, 44100, 1u << 27, 10, 2)).text,
              "UPLOAD HERE: receiving 5 samples (stereo, 44101 Hz)");
    EXPECT_EQ(send(extended_header(1, 16, 44100, (1u << 27) - 1, 9, 3)).text,
              "UPLOAD HERE: receiving 3 samples (stereo, 44100 Hz)");
    // A fraction alone that rounds to 0 Hz counts as 48000 Hz.
    EXPECT_EQ(send(extended_header(1, 16, 0, 1000, 4, 1)).text,
              "UPLOAD HERE: receiving 4 samples (48000 Hz)");
    // Formats are kept to 8 .. 28 bits.
    send(header(1, 4, 0, 10));
    EXPECT_EQ(state.transfer->bits, 8);
    send(extended_header(1, 40, 48000, 0, 10, 1));
    EXPECT_EQ(state.transfer->bits, 28);
}

TEST_F(SdsTest, StereoDumpKeepsTheFirstTwoOfItsChannels) {
    send(extended_header(9, 16, 48000, 0, 9, 3));
    // Frames (L, R, third): (-1, 0, x) (0, 0.5, x) (0.5, -1, x)
    const SdsResult r = send_data(16, {0, 32768, 100, 32768, 49152, 100, 49152, 0, 100}).back();
    ASSERT_TRUE(r.saved);
    const Wav wav = read_wav(folder / "SDS009.wav");
    EXPECT_EQ(wav.channels, 2);
    // The third channel's 100 would decode to -32667, so it would stand out if it got into the
    // file.
    EXPECT_EQ(wav.samples, (std::vector<std::int16_t>{-32767, 0, 0, 16384, 16384, -32767}));
}

TEST_F(SdsTest, NamesDuringTheTransferNameTheFile) {
    send(header(3, 16, PERIOD_48K, 2));
    // A name during a transfer gets the same ACK 0 as a header. The language tag "en" has to be
    // skipped and must not end up in the name.
    EXPECT_EQ(send(name_message(3, "kick.WAV", "en")).reply, ack(0));
    EXPECT_EQ(send_data(16, {1, 2}).back().text, "UPLOAD HERE: kick saved");

    send(header(3, 16, PERIOD_48K, 2));
    send(name_message(3, "kick"));
    EXPECT_EQ(send_data(16, {1, 2}).back().text, "UPLOAD HERE: kick_2 saved");

    send(header(4, 16, PERIOD_48K, 2));
    send(name_message(4, ".."));  // nothing usable left: numbered name
    EXPECT_EQ(send_data(16, {1, 2}).back().text, "UPLOAD HERE: SDS004 saved");

    EXPECT_EQ(files_in(folder), (std::vector<std::string>{"SDS004.wav", "kick.wav", "kick_2.wav"}));
}

TEST_F(SdsTest, NameBeforeItsHeaderIsUsedOnlyForTheSameSampleNumber) {
    EXPECT_EQ(send(name_message(6, "snare")).reply, ack(0));
    send(header(6, 16, PERIOD_48K, 1));
    EXPECT_EQ(send_data(16, {7}).back().text, "UPLOAD HERE: snare saved");

    // The last file already has a real name, so this message renames nothing and waits as the
    // pending name.
    send(name_message(6, "other"));
    send(header(2, 16, PERIOD_48K, 1));  // another number: the pending name is dropped
    EXPECT_EQ(send_data(16, {7}).back().text, "UPLOAD HERE: SDS002 saved");
}

TEST_F(SdsTest, ALateNameRenamesANumberedFileOnceWithinFiveSeconds) {
    ASSERT_EQ(dump(7, {1, 2, 3}).text, "UPLOAD HERE: SDS007 saved");
    // The dump was saved at t0, so this arrives two seconds later and moves SDS007.wav to the new
    // name instead of waiting for a header.
    const SdsResult renamed = send(name_message(7, "bass"), t0 + 2s);
    EXPECT_EQ(renamed.reply, ack(0));
    EXPECT_EQ(renamed.text, "UPLOAD HERE: bass saved");
    EXPECT_TRUE(renamed.saved);
    EXPECT_EQ(files_in(folder), (std::vector<std::string>{"bass.wav"}));

    // Only once: a second name waits for the next header.
    const SdsResult again = send(name_message(7, "lead"), t0 + 3s);
    EXPECT_FALSE(again.text);
    EXPECT_EQ(files_in(folder), (std::vector<std::string>{"bass.wav"}));
    ASSERT_TRUE(state.pending_name);
    EXPECT_EQ(state.pending_name->name, "lead");
}

TEST_F(SdsTest, ANameSixSecondsLateWaitsForTheNextHeader) {
    dump(7, {1});
    // Past the five seconds the saved file is left alone; the name is kept as pending, and the
    // next header for sample 7 picks it up.
    EXPECT_FALSE(send(name_message(7, "bass"), t0 + 6s).text);
    EXPECT_EQ(files_in(folder), (std::vector<std::string>{"SDS007.wav"}));
    send(header(7, 16, PERIOD_48K, 1));
    EXPECT_EQ(send_data(16, {1}).back().text, "UPLOAD HERE: bass saved");
}

TEST_F(SdsTest, ANamedFileIsNotRenamedByALateName) {
    send(name_message(7, "bass"));
    dump(7, {1});
    // This is well inside the five seconds, but only a file saved under a number can be renamed.
    send(name_message(7, "lead"), t0 + 1s);
    EXPECT_EQ(files_in(folder), (std::vector<std::string>{"bass.wav"}));
}

TEST_F(SdsTest, NameRequestsAnswerWithTheLastSavedFile) {
    fs::create_directories(folder);
    std::ofstream(folder / "bass.wav") << "x";
    std::ofstream(folder / "bass_2.wav") << "x";
    // bass and bass_2 are taken, so the dump lands in bass_3, and the answer must give that final
    // name, not the one that was sent.
    send(name_message(11, "bass"));
    dump(11, {1});
    EXPECT_EQ(files_in(folder).back(), "bass_3.wav");

    const SdsResult asked = send(name_request(11, 0x05));
    ASSERT_TRUE(asked.is_sds);
    // The request's channel 5 comes back in the reply. After the sample number come a tag length
    // of 0 and a name length of 6.
    EXPECT_EQ(asked.reply, (Bytes{0xF0, 0x7E, 0x05, 0x05, 0x03, 11, 0, 0, 6, 'b', 'a', 's', 's', '_', '3', 0xF7}));
    EXPECT_FALSE(asked.text);
    // 300 is 0x2C + 2 * 128, sent low group first. The last saved file belongs to sample 11, so
    // the name in this answer is empty.
    EXPECT_EQ(send(name_request(300)).reply, (Bytes{0xF0, 0x7E, 0x00, 0x05, 0x03, 0x2C, 0x02, 0, 0, 0xF7}));
}

TEST_F(SdsTest, AHeaderMidTransferDropsTheHalfSample) {
    send(header(1, 16, PERIOD_48K, 100));
    send(data_packet(0, 16, std::vector<std::uint32_t>(40, 1)));
    send(header(2, 16, PERIOD_48K, 3));
    // The 40 samples of the first dump must not lead the second one, and no file is written for
    // sample 1.
    EXPECT_EQ(state.transfer->samples.size(), 0u);
    EXPECT_EQ(send_data(16, {5, 6, 7}).back().text, "UPLOAD HERE: SDS002 saved");
    EXPECT_EQ(files_in(folder), (std::vector<std::string>{"SDS002.wav"}));
}

TEST_F(SdsTest, WithoutAnArmedFolderNothingIsAcknowledged) {
    armed.reset();
    const SdsResult h = send(header(1, 16, PERIOD_48K, 10));
    EXPECT_TRUE(h.is_sds);
    // The message is recognised but gets no ACK. Only the header explains itself to the user; the
    // packets that follow stay silent.
    EXPECT_FALSE(h.reply);
    EXPECT_EQ(h.text, "A sample dump came in: open SAMPLES > +RIVUR > UPLOAD HERE first");
    EXPECT_FALSE(state.transfer);
    const SdsResult d = send(data_packet(0, 16, {1, 2}));
    EXPECT_TRUE(d.is_sds);
    EXPECT_FALSE(d.reply);
    EXPECT_FALSE(d.text);
}

TEST_F(SdsTest, OtherMessagesAreNotSampleDumpMessages) {
    // The cut messages get their F7 back, so it is the missing content that disqualifies them, not
    // the missing end mark. The name message loses its last letter while its length byte still
    // says 3.
    const Bytes short_header = [] { Bytes h = header(1, 16, 0, 10); h.resize(12); h.push_back(0xF7); return h; }();
    const Bytes short_packet = [] { Bytes p = data_packet(0, 16, {1}); p.resize(124); p.push_back(0xF7); return p; }();
    const Bytes short_name = [] { Bytes n = name_message(1, "abc"); n.resize(n.size() - 2); n.push_back(0xF7); return n; }();
    const Bytes cases[] = {
        ack(0),
        {0xF0, 0x7E, 0x00, 0x7E, 0x00, 0xF7},  // NAK
        {0xF0, 0x7E, 0x00, 0x03, 0x00, 0x00, 0xF7},  // dump request
        {0xF0, 0x7E, 0x00, 0x05, 0x01, 0x00, 0x00, 0xF7},  // loop-point message
        {0xF0, 0x7D, 0x51, 0x4C, 0x32, 0x01, 0x00, 0x00, 0xF7},
        {0xF0, 0x7E, 0x00, 0x01, 0xF7},
        {0x90, 0x3C, 0x64},
        {},
        short_header,
        short_packet,
        short_name,
    };
    for (const Bytes& c : cases) EXPECT_FALSE(send(c).is_sds) << ::testing::PrintToString(c);
    // None of these may leave a trace in the receiver's state.
    EXPECT_FALSE(state.transfer);
    EXPECT_FALSE(state.pending_name);
}

TEST_F(SdsTest, TheFinalF7MayBeMissing) {
    Bytes h = header(1, 16, PERIOD_48K, 1);
    h.pop_back();
    EXPECT_EQ(send(h).reply, ack(0));
    // Without F7 the packet ends in its checksum. A checksum has its top bit clear, so it can't be
    // taken for the F7 of a packet that has no checksum.
    Bytes p = data_packet(0, 16, {1});
    p.pop_back();
    EXPECT_TRUE(send(p).saved);
}

TEST_F(SdsTest, ADamagedPacketIsAskedForAgainAndNotKept) {
    // 61 samples at 40 to a packet: the second packet is needed, and 21 of its words count.
    // Channel 3 must appear in every reply.
    send(header(1, 16, PERIOD_48K, 61, 0x03));
    EXPECT_EQ(send(data_packet(0, 16, std::vector<std::uint32_t>(40, 32768), 0x03)).reply, ack(0, 0x03));
    Bytes damaged = data_packet(1, 16, std::vector<std::uint32_t>(40, 49152), 0x03);
    // Flipping one bit inside the data makes the XOR over the packet differ from the checksum it
    // carries.
    damaged[20] ^= 0x01;
    const SdsResult nak = send(damaged);
    EXPECT_EQ(nak.reply, (Bytes{0xF0, 0x7E, 0x03, 0x7E, 0x01, 0xF7}));
    EXPECT_EQ(nak.text, "UPLOAD HERE: packet 1 arrived damaged, asked for again");
    EXPECT_EQ(state.transfer->samples.size(), 40u);

    const SdsResult resent = send(data_packet(1, 16, std::vector<std::uint32_t>(40, 49152), 0x03));
    EXPECT_EQ(resent.reply, ack(1, 0x03));
    EXPECT_TRUE(resent.saved);
    const Wav wav = read_wav(folder / "SDS001.wav");
    ASSERT_EQ(wav.frames(), 61u);
    // Samples 39 and 40 lie on either side of the packet border: 32768 decodes to 0 and 49152 to
    // 16384, so nothing was lost or kept twice where the packets join.
    EXPECT_EQ(wav.samples[39], 0);
    EXPECT_EQ(wav.samples[40], 16384);
}

TEST_F(SdsTest, DumpsThatCannotBeKeptAreRefusedBeforeAnythingIsAllocated) {
    struct Case {
        Bytes header;
        const char* text;
    };
    const Case cases[] = {
        {header(1, 16, PERIOD_48K, 0), "UPLOAD HERE failed: the dump holds no samples"},
        {extended_header(1, 16, 48000, 0, (std::uint64_t{1} << 35) - 1, 1), "UPLOAD HERE failed: sample too long"},
        // 1 Hz: a million samples would make 48 billion at 48000 Hz.
        {extended_header(1, 16, 1, 0, 1000000, 1), "UPLOAD HERE failed: sample too long after resampling"},
        // 1 Hz: 40800 samples would make 1.96 billion, more than a sample slot holds.
        {extended_header(1, 16, 1, 0, 40800, 1), "UPLOAD HERE failed: sample too long after resampling"},
    };
    for (const Case& c : cases) {
        // Opened anew for each case, so the check at the end shows that a refused header also ends
        // the transfer it interrupts.
        send(header(5, 16, PERIOD_48K, 100));  // a transfer in progress
        const SdsResult r = send(c.header);
        EXPECT_TRUE(r.is_sds);
        EXPECT_FALSE(r.reply) << c.text;
        EXPECT_EQ(r.text, c.text);
        EXPECT_FALSE(r.finished);
        EXPECT_FALSE(state.transfer) << c.text;
    }
    // A 1 Hz dump that fits is written.
    send(extended_header(1, 16, 1, 0, 2, 1));
    // Two samples at 1 Hz become about 96000 at 48000 Hz, so a low rate alone is no reason to
    // refuse.
    EXPECT_TRUE(send_data(16, {1, 2}).back().saved);
}

TEST_F(SdsTest, AFailedWriteKeepsEverythingStoredAndIsReported) {
    fs::create_directories(folder);
    std::ofstream(folder / "SDS005.wav") << "earlier sample";
    EXPECT_EQ(dump(5, {1}).text, "UPLOAD HERE: SDS006 saved");

    // The target is an ordinary file, so no folder can be made or written there.
    armed = dir_ / "a file";
    std::ofstream(*armed) << "not a folder";
    const SdsResult failed = dump(5, {1});
    EXPECT_TRUE(failed.finished);
    EXPECT_FALSE(failed.saved);
    ASSERT_TRUE(failed.text);
    EXPECT_EQ(failed.text->rfind("UPLOAD HERE failed: ", 0), 0u) << *failed.text;
    // The earlier success is forgotten too; otherwise a late name could rename SDS006 as if it
    // came from this dump.
    EXPECT_FALSE(state.last_saved);
    EXPECT_EQ(test_support::read_whole_file(folder / "SDS005.wav"), "earlier sample");
    EXPECT_EQ(test_support::read_whole_file(*armed), "not a folder");
}

TEST_F(SdsTest, NumberedNamesWrapAtAThousand) {
    fs::create_directories(folder);
    std::ofstream(folder / "SDS999.wav") << "x";
    // 999 is taken, and the next number after it is 0. Sample numbers above 999 are reduced the
    // same way: 1500 becomes 500.
    EXPECT_EQ(dump(999, {1}).text, "UPLOAD HERE: SDS000 saved");
    EXPECT_EQ(dump(1500, {1}).text, "UPLOAD HERE: SDS500 saved");
}

// Names are taken without ever replacing what exists: a folder or a dangling
// link counts as taken, and when every name is taken the dump is refused.
TEST_F(SdsTest, NothingIsEverWrittenOverAndEveryNameTakenRefusesTheDump) {
    fs::create_directories(folder);
    fs::create_directory(folder / "SDS005.wav");
    fs::create_symlink(folder / "nowhere", folder / "SDS006.wav");
    EXPECT_EQ(dump(5, {1}).text, "UPLOAD HERE: SDS007 saved");

    // Fills every number still free. symlink_status looks at the link itself; plain exists would
    // follow the dangling SDS006 link, call it free, and the write would create the file it points
    // to.
    for (int n = 0; n < 1000; ++n)
        if (!fs::exists(fs::symlink_status(folder / numbered_name(n)))) std::ofstream(folder / numbered_name(n)) << "old";
    const auto before = files_in(folder);
    const SdsResult refused = dump(5, {1});
    EXPECT_EQ(refused.text, "UPLOAD HERE failed: no free file name");
    EXPECT_TRUE(refused.finished);
    EXPECT_FALSE(refused.saved);
    EXPECT_EQ(files_in(folder), before);
    EXPECT_EQ(test_support::read_whole_file(folder / "SDS000.wav"), "old");
}

TEST_F(SdsTest, ALateNameNeverRenamesOverAFile) {
    fs::create_directories(folder);
    std::ofstream(folder / "snare.wav") << "someone else's";
    EXPECT_EQ(dump(7, {1}).text, "UPLOAD HERE: SDS007 saved");
    const SdsResult named = send(name_message(7, "snare"), t0 + 2s);
    // snare.wav belongs to someone else, so the rename moves on to the next free name, and
    // SDS007.wav is gone afterwards.
    EXPECT_EQ(named.text, "UPLOAD HERE: snare_2 saved");
    EXPECT_EQ(test_support::read_whole_file(folder / "snare.wav"), "someone else's");
    EXPECT_EQ(files_in(folder), (std::vector<std::string>{"snare.wav", "snare_2.wav"}));
}

}  // namespace
}  // namespace quill
