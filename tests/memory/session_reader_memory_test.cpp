// The session text keeps the same rule as the JSON files: list entries that
// normalising drops are read for their errors and not kept.
#include <gtest/gtest.h>

#include <string>

#include "engine_alloc/counting_new.hpp"
#include "session/session.hpp"

namespace quill {
namespace {

std::string session_list(const std::string& s, std::size_t n) {
    std::string out;
    out.reserve((s.size() + 1) * n);
    for (std::size_t i = 0; i < n; ++i) out += (i ? "," : "") + s;
    return out;
}

std::string session_text(const std::string& tracks, const std::string& patterns) {
    return "(project:(version:3,bpm:120.0,swing:50,length:16,master:100,samples:[],tracks:[" + tracks +
           "],patterns:[" + patterns + "]),track:0,page:Trig)";
}

const std::string SESSION_TRACK = "(name:\"T\",machine:Oneshot,values:[],level:1,muted:false,steps:[])";

TEST(SessionReaderMemory, KeepsWhatNormalisingKeeps) {
    const auto peak_of = [](const std::string& text, Session& out) {
        test::CountAllocations guard;
        auto read = read_session(text);
        const auto peak = guard.counts().peak_bytes;
        EXPECT_TRUE(read.ok()) << read.error.text();
        if (read.ok()) out = std::move(*read.value);
        return peak;
    };
    Session small, big;
    const auto small_peak = peak_of(session_text(session_list(SESSION_TRACK, 16), session_list("None", 128)), small);
    const std::string text = session_text(session_list(SESSION_TRACK, 20000), session_list("None", 100000));
    const auto big_peak = peak_of(text, big);
    EXPECT_LT(big_peak, small_peak + static_cast<std::int64_t>(text.size()) * 2);
    EXPECT_EQ(big.project.tracks.size(), 16u);
    EXPECT_EQ(big.project.patterns.size(), 128u);
    EXPECT_TRUE(big == small);

    // An error in a dropped entry still fails the read.
    const auto bad = read_session(session_text(session_list(SESSION_TRACK, 20) + ",(name:\"T\")", ""));
    EXPECT_FALSE(bad.ok());
}

}  // namespace
}  // namespace quill
