/*
 * Ties each command-line option to a small handler that checks the value text and stores the
 * result in CliOptions. find_cli_option looks an argument up in the table, and the entry's
 * handler, run on the options and the value, returns nothing on success or the error text.
 * Handlers finish their checks before they write, so a refused value leaves the options as they
 * were. Project edits from different options go into one shared list, which keeps their
 * command-line order. The handlers of entries marked false ignore the value text.
 */
#include "cli/option_table.hpp"

#include <array>

#include "cli/kit_mix.hpp"
#include "cli/lessons.hpp"
#include "cli/numbers.hpp"
#include "cli/unicode_text.hpp"
#include "cli/value_syntax.hpp"
#include "params/tempo_range.hpp"

namespace quill {
namespace {

using Error = std::optional<std::string>;
// Success is the absence of a text, so a handler's result tests true when it failed. Lambdas that
// only return OK deduce Error as their type; those that also return a string literal must spell
// out "-> Error".
const Error OK = std::nullopt;

Error bad(std::string_view option) { return "bad " + std::string(option); }

// Readers shared by several options. Each returns nothing on failure.

// An untrimmed unsigned number inside [lo, hi].
template <typename T>
std::optional<T> read_in_range(std::string_view value, T lo, T hi) {
    // A number too large for T already fails in this read, so "300" for an 8-bit option is refused
    // and cannot wrap to 44 and slip into the range.
    const auto n = read_unsigned<T>(value);
    if (!n || *n < lo || *n > hi) return std::nullopt;
    return n;
}

// --set and --lock: "ID=V" split at the first "=", both halves untrimmed; the id is
// tested against the parameter count only after the value has been read.
Error read_param_assignment(std::string_view value, std::string_view option,
                            std::vector<CliIdValue>& out) {
    const std::string name(option);
    const std::size_t eq = value.find('=');
    // The missing "=" must be caught before the split: npos + 1 wraps to 0, and the whole text
    // would then be read as the id and again as the value.
    if (eq == std::string_view::npos) return name + " needs ID=V";
    const auto id = read_unsigned<std::size_t>(value.substr(0, eq));
    if (!id) return "bad " + name + " id";
    const auto v = read_signed<std::int16_t>(value.substr(eq + 1));
    if (!v) return "bad " + name + " value";
    // Because this test comes last, "999=x" is reported as a bad value, not as an id that is too
    // large. Nothing is appended until all three checks have passed.
    if (*id > CLI_MAX_PARAM_ID) return name + " id is too large";
    out.push_back({*id, *v});
    return OK;
}

// Matches the exact lower-case words, so "On" is refused. The target is an optional so that "off"
// stays distinct from an option that was not given.
Error read_on_off(std::string_view value, std::string_view option, std::optional<bool>& out) {
    if (value == "on") {
        out = true;
    } else if (value == "off") {
        out = false;
    } else {
        return std::string(option) + " needs on or off";
    }
    return OK;
}

// Replaces the whole list, so when the option is repeated the last one counts. A list that fails
// to parse leaves the earlier one in place.
Error read_track_list(std::string_view value, std::string_view option,
                      std::vector<std::size_t>& out) {
    auto list = parse_track_list(value);
    if (!list) return bad(option);
    out = std::move(*list);
    return OK;
}

// Shared by the options whose value is just a track and a step. `make` turns the parsed pair into
// the edit to append, so the helper needs to know nothing of the edit types.
template <typename Make>
Error add_track_step_edit(CliOptions& o, std::string_view value, std::string_view option,
                          Make make) {
    const auto ts = parse_track_step(value);
    if (!ts) return bad(option);
    o.edits.push_back(make(*ts));
    return OK;
}

// Looks the lower-cased value up in `words` and stores its position, so the order of the word
// table defines the stored number. The cast to 8 bits keeps that position intact only while N is
// at most 256. The error text shows the lower-cased word, not the text as typed.
template <std::size_t N>
Error read_word(std::string_view value, const std::array<std::string_view, N>& words,
                std::string_view what, std::optional<std::uint8_t>& out) {
    const std::string word = to_lower_unicode(value);
    const auto index = word_index(words, word);
    if (!index) return "unknown " + std::string(what) + " " + word;
    out = static_cast<std::uint8_t>(*index);
    return OK;
}

// The options in the order of the usage text.
constexpr std::array<CliOptionSpec, 62> OPTIONS = {{
    {"--size", true,
     [](CliOptions& o, std::string_view v) -> Error {
         // Either letter case of "x" separates the two numbers: "1060X900" gives 1060 and 900.
         // Only the number syntax is tested here; read_float also takes signs, so the stored size
         // may have any sign.
         const std::size_t x = v.find_first_of("xX");
         if (x == std::string_view::npos) return "--size needs WxH, for example 1060x900";
         const auto w = read_float(v.substr(0, x));
         if (!w) return "bad --size width";
         const auto h = read_float(v.substr(x + 1));
         if (!h) return "bad --size height";
         o.size = CliSize{*w, *h};
         return OK;
     }},
    {"--page", true,
     [](CliOptions& o, std::string_view v) { return read_word(v, PAGE_WORDS, "page", o.page); }},
    {"--machine", true,
     [](CliOptions& o, std::string_view v) {
         return read_word(v, MACHINE_WORDS, "machine", o.machine);
     }},
    {"--slices", true,
     [](CliOptions& o, std::string_view v) -> Error {
         // `count` below is a view into this string, so the string has to be a named local that
         // outlives the parsing.
         const std::string word = to_lower_unicode(v);
         std::string_view count = word;
         // A leading "t" selects transient detection: "t8" means up to the number 8 with the
         // transient flag set, "8" the same number without it. A lone "t" leaves no digits and
         // fails.
         const bool transient = count.starts_with('t');
         if (transient) count.remove_prefix(1);
         const auto n = read_unsigned<std::size_t>(count);
         if (!n) return "bad --slices";
         // Numbers outside 1-64 are clamped, not refused: 0 becomes 1 and 200 becomes 64.
         o.slices = CliSlices{*n == 0 ? 1 : (*n > 64 ? 64 : *n), transient};
         return OK;
     }},
    {"--sub", true,
     [](CliOptions& o, std::string_view v) -> Error {
         const auto n = read_unsigned<std::size_t>(v);
         if (!n) return "bad --sub";
         // Text that is no number and a number out of range get different messages. The range test
         // must also come before the subtraction below, since 0 - 1 would wrap to a huge index.
         if (*n < 1 || *n > 6) return "--sub must be 1-6";
         o.sub = *n - 1;
         return OK;
     }},
    {"--screen", true,
     [](CliOptions& o, std::string_view v) -> Error {
         std::string word = to_lower_unicode(v);
         // The word is only checked here and then kept as text, unlike --page and --machine, which
         // store an index.
         if (!word_index(SCREEN_NAMES, word)) return "unknown screen " + word;
         o.screen = std::move(word);
         return OK;
     }},
    {"--menu", true,
     [](CliOptions& o, std::string_view v) -> Error {
         auto rows = parse_row_list(v);
         if (!rows) return "bad --menu";
         o.menu = std::move(*rows);
         return OK;
     }},
    {"--perform", false, [](CliOptions& o, std::string_view) { o.perform = true; return OK; }},
    {"--demo", false, [](CliOptions& o, std::string_view) { o.demo = true; return OK; }},
    {"--demo-song", true,
     [](CliOptions& o, std::string_view v) -> Error {
         // Taken 0-based as typed, so "0" is the first value and no 1 is subtracted.
         const auto n = read_in_range<std::uint8_t>(v, 0, 5);
         if (!n) return "bad --demo-song";
         o.demo_song = *n;
         return OK;
     }},
    {"--hold", true,
     [](CliOptions& o, std::string_view v) {
         // Clearing first makes a repeated --hold replace the earlier words instead of adding to
         // them.
         o.hold.clear();
         for (std::string_view word : split_list(v)) o.hold.push_back(to_lower_unicode(trim_unicode(word)));
         return OK;
     }},
    {"--render-wav", true,
     [](CliOptions& o, std::string_view v) { o.render_wav = std::string(v); return OK; }},
    {"--seconds", true,
     [](CliOptions& o, std::string_view v) -> Error {
         const auto s = read_float(v);
         if (!s) return "bad --seconds";
         o.seconds = *s;
         return OK;
     }},
    {"--tracks", true,
     [](CliOptions& o, std::string_view v) { return read_track_list(v, "--tracks", o.tracks); }},
    {"--hit", true,
     [](CliOptions& o, std::string_view v) -> Error {
         // Typed 1-based and stored 0-based: "1" becomes 0 and "16" becomes 15. The lower bound of
         // 1 keeps the subtraction from wrapping.
         const auto n = read_in_range<std::size_t>(v, 1, CLI_TRACKS);
         if (!n) return "bad --hit";
         o.hit = *n - 1;
         return OK;
     }},
    {"--stage", true,
     [](CliOptions& o, std::string_view v) -> Error {
         const auto n = read_in_range<std::uint8_t>(v, 1, 8);
         if (!n) return "bad --stage";
         // Stored as typed, 1-8, without the shift to 0-based that --hit makes.
         o.stage = *n;
         return OK;
     }},
    {"--pattern", true,
     [](CliOptions& o, std::string_view v) -> Error {
         const auto p = parse_pattern_id(v);
         if (!p) return "bad --pattern";
         o.pattern = *p;
         return OK;
     }},
    {"--kit-mix", true,
     [](CliOptions&, std::string_view v) -> Error {
         const auto n = read_in_range<std::uint8_t>(v, 0, 1);
         if (!n) return "bad --kit-mix";
         // This goes to the process-wide flag, not into CliOptions, and takes effect at once. It
         // therefore stays set even if a later argument is refused.
         set_demo_kit_balanced(*n == 1);
         return OK;
     }},
    {"--samp", true,
     [](CliOptions& o, std::string_view v) -> Error {
         // Splitting at the first "=" lets the file name contain further ones: in "3=a=b.wav" the
         // file is "a=b.wav".
         const std::size_t eq = v.find('=');
         if (eq == std::string_view::npos) return "bad --samp";
         const auto track = parse_track(v.substr(0, eq));
         if (!track) return "bad --samp";
         // Each --samp adds an entry, so several samples can be given, in command-line order.
         o.samp.push_back({*track, std::string(v.substr(eq + 1))});
         return OK;
     }},
    {"--lesson", true,
     [](CliOptions& o, std::string_view v) -> Error {
         // A lesson is stored as an ordinary --samp entry with a "factory:" reference, in the same
         // list, so the order among --samp and --lesson options is kept.
         const std::string word = to_lower_unicode(v);
         if (word == "kick") {
             o.samp.push_back({0, "factory:" + std::string(LESSON_KICK)});
         } else if (word == "chord") {
             o.samp.push_back({10, "factory:" + std::string(LESSON_CHORD)});
         } else {
             return "bad --lesson";
         }
         return OK;
     }},
    {"--loops", true,
     [](CliOptions& o, std::string_view v) -> Error {
         const auto n = read_unsigned<std::uint32_t>(v);
         // Zero passes and is stored, which differs from leaving the option out.
         if (!n) return "bad --loops";
         o.loops = *n;
         return OK;
     }},
    {"--song", false, [](CliOptions& o, std::string_view) { o.song = true; return OK; }},
    {"--tail", true,
     [](CliOptions& o, std::string_view v) -> Error {
         const auto s = read_float(v);
         if (!s) return "bad --tail";
         o.tail = *s;
         return OK;
     }},
    {"--only-trigs", true,
     [](CliOptions& o, std::string_view v) -> Error {
         // "none" must be tested before the list is parsed. It stores a list that is present but
         // empty, which means that no trigs are kept, whereas an absent list means that the option
         // was not given. emplace also drops the list of an earlier --only-trigs.
         if (v == "none") {
             o.only_trigs.emplace();
             return OK;
         }
         auto list = parse_track_list(v);
         if (!list) return "bad --only-trigs";
         o.only_trigs = std::move(*list);
         return OK;
     }},
    {"--mute", true,
     [](CliOptions& o, std::string_view v) { return read_track_list(v, "--mute", o.mute); }},
    {"--untrig", true,
     [](CliOptions& o, std::string_view v) -> Error {
         const auto ts = parse_track_step(v);
         if (!ts) return "bad --untrig";
         // Kept in a list of its own, not in `edits`, so its order relative to --trig or --plock
         // is not recorded.
         o.untrig.push_back(*ts);
         return OK;
     }},
    {"--trig", true,
     [](CliOptions& o, std::string_view v) {
         return add_track_step_edit(o, v, "--trig", [](CliTrackStep ts) -> CliEdit {
             return cli_edit::AddTrig{ts.track, ts.step};
         });
     }},
    {"--plock", true,
     [](CliOptions& o, std::string_view v) -> Error {
         // The last colon splits off the parameter part, so a colon within the track and step text
         // stays with that text. --tset has only a track in front and splits at the first colon.
         const std::size_t colon = v.rfind(':');
         if (colon == std::string_view::npos) return "bad --plock";
         const auto ts = parse_track_step(v.substr(0, colon));
         const auto iv = parse_id_value(v.substr(colon + 1));
         // Both halves are parsed before either is tested, since they share one message; the
         // dereferences below rely on this test.
         if (!ts || !iv) return "bad --plock";
         o.edits.push_back(cli_edit::AddLock{ts->track, ts->step, iv->id, iv->value});
         return OK;
     }},
    {"--unlock", true,
     [](CliOptions& o, std::string_view v) {
         return add_track_step_edit(o, v, "--unlock", [](CliTrackStep ts) -> CliEdit {
             return cli_edit::ClearLocks{ts.track, ts.step};
         });
     }},
    {"--tset", true,
     [](CliOptions& o, std::string_view v) -> Error {
         const std::size_t colon = v.find(':');
         if (colon == std::string_view::npos) return "bad --tset";
         const auto track = parse_track(v.substr(0, colon));
         const auto iv = parse_id_value(v.substr(colon + 1));
         if (!track || !iv) return "bad --tset";
         o.edits.push_back(cli_edit::SetTrackValue{*track, iv->id, iv->value});
         return OK;
     }},
    {"--swing", true,
     [](CliOptions& o, std::string_view v) -> Error {
         const auto n = read_signed<std::int16_t>(v);
         // The empty result has to be tested first, as the two comparisons dereference it. A
         // negative number reads well as a signed value and is then refused by the range.
         if (!n || *n < MIN_SWING || *n > MAX_SWING) return "bad --swing";
         o.edits.push_back(cli_edit::SetSwing{*n});
         return OK;
     }},
    {"--metro", false,
     [](CliOptions& o, std::string_view) {
         // Recorded as an edit and not as a flag, so it keeps its place among the other edits;
         // giving it twice adds two entries.
         o.edits.push_back(cli_edit::MetronomeOn{});
         return OK;
     }},
    {"--fx", true,
     [](CliOptions& o, std::string_view v) -> Error {
         const std::size_t eq = v.find('=');
         if (eq == std::string_view::npos) return "bad --fx";
         // Both halves are trimmed, because the number readers refuse blanks: "3 = 10" works here,
         // while --set refuses it.
         const auto index = read_unsigned<std::size_t>(trim_unicode(v.substr(0, eq)));
         const auto value = read_signed<std::int16_t>(trim_unicode(v.substr(eq + 1)));
         if (!index || !value) return "bad --fx";
         o.edits.push_back(cli_edit::SetFxValue{*index, *value});
         return OK;
     }},
    {"--keep-message", false,
     [](CliOptions& o, std::string_view) { o.keep_message = true; return OK; }},
    {"--empty", false, [](CliOptions& o, std::string_view) { o.empty = true; return OK; }},
    {"--chain", true,
     [](CliOptions& o, std::string_view v) -> Error {
         auto list = parse_pattern_list(v);
         if (!list) return "bad --chain";
         o.chain = std::move(*list);
         return OK;
     }},
    {"--do", true,
     [](CliOptions& o, std::string_view v) -> Error {
         // Actions are collected apart and added only when the whole list has parsed. If the third
         // of three items is bad, the first two are not added either.
         std::vector<DoAction> actions;
         for (std::string_view piece : split_list(v)) {
             const std::string_view item = trim_unicode(piece);
             // An item that is blank after trimming is skipped and does not count as an error.
             if (item.empty()) continue;
             const auto action = parse_do_item(item);
             if (!action) return "bad --do item " + std::string(item);
             actions.push_back(*action);
         }
         // A repeated --do extends the script, whereas a repeated --chain or --menu replaces its
         // list.
         o.do_actions.insert(o.do_actions.end(), actions.begin(), actions.end());
         return OK;
     }},
    {"--blink", true,
     [](CliOptions& o, std::string_view v) { o.blink_off = v == "off"; return OK; }},
    {"--no-playhead", false,
     [](CliOptions& o, std::string_view) { o.no_playhead = true; return OK; }},
    {"--tooltips", true,
     [](CliOptions& o, std::string_view v) { return read_on_off(v, "--tooltips", o.tooltips); }},
    {"--mouse-focus", true,
     [](CliOptions& o, std::string_view v) {
         return read_on_off(v, "--mouse-focus", o.mouse_focus);
     }},
    {"--smp-dir", true,
     [](CliOptions& o, std::string_view v) { o.smp_dir = std::string(v); return OK; }},
    {"--smp-cursor", true,
     [](CliOptions& o, std::string_view v) -> Error {
         const auto n = read_unsigned<std::size_t>(v);
         if (!n) return "bad --smp-cursor";
         // The field is a plain number, not an optional, so giving 0 cannot be told from leaving
         // the option out.
         o.smp_cursor = *n;
         return OK;
     }},
    {"--smp-act", false, [](CliOptions& o, std::string_view) { o.smp_act = true; return OK; }},
    {"--lib-pop", true,
     [](CliOptions& o, std::string_view v) { o.lib_pop = to_lower_unicode(v); return OK; }},
    {"--step-rec", false, [](CliOptions& o, std::string_view) { o.step_rec = true; return OK; }},
    {"--per-track", false,
     [](CliOptions& o, std::string_view) { o.per_track = true; return OK; }},
    {"--euc", true,
     [](CliOptions& o, std::string_view v) -> Error {
         const auto list = parse_int_list(v);
         if (!list) return "bad --euc";
         // The copy below indexes the list without a bounds check, so the count must be exactly
         // six by then. The numbers keep the order in which they were typed.
         if (list->size() != 6) return "--euc needs 6 numbers";
         std::array<std::int32_t, 6> euc{};
         for (std::size_t i = 0; i < 6; ++i) euc[i] = (*list)[i];
         o.euc = euc;
         return OK;
     }},
    {"--song-demo", false,
     [](CliOptions& o, std::string_view) { o.song_demo = true; return OK; }},
    {"--track", true,
     [](CliOptions& o, std::string_view v) -> Error {
         const auto n = read_unsigned<std::size_t>(v);
         if (!n) return "bad --track";
         // "x" gives "bad --track" and "17" gives the range message. As with --sub, the test also
         // guards the subtraction against a typed 0.
         if (*n < 1 || *n > CLI_TRACKS) return "--track must be 1-16";
         o.track = *n - 1;
         return OK;
     }},
    {"--set", true,
     [](CliOptions& o, std::string_view v) { return read_param_assignment(v, "--set", o.set); }},
    {"--lock", true,
     [](CliOptions& o, std::string_view v) {
         return read_param_assignment(v, "--lock", o.lock);
     }},
    {"--micro", true,
     [](CliOptions& o, std::string_view v) -> Error {
         const auto m = read_signed<std::int8_t>(v);
         if (!m) return "bad --micro";
         // Clamped to -23..23, so "-50" becomes -23. A number that does not fit 8 signed bits,
         // such as "200", has already failed in the read and is not clamped.
         o.micro = static_cast<std::int8_t>(*m < -23 ? -23 : (*m > 23 ? 23 : *m));
         return OK;
     }},
    {"--grid", false, [](CliOptions& o, std::string_view) { o.grid = true; return OK; }},
    {"--mute-mode", false,
     [](CliOptions& o, std::string_view) { o.mute_mode = true; return OK; }},
    {"--map-mode", false,
     [](CliOptions& o, std::string_view) { o.map_mode = true; return OK; }},
    {"--reset-dialog", false,
     [](CliOptions& o, std::string_view) { o.reset_dialog = true; return OK; }},
    {"--factory-dialog", false,
     [](CliOptions& o, std::string_view) { o.factory_dialog = true; return OK; }},
    {"--load-dialog", true,
     [](CliOptions& o, std::string_view v) -> Error {
         // The 8-bit read is the only limit: 0 to 255 pass and "256" fails.
         const auto n = read_unsigned<std::uint8_t>(v);
         if (!n) return "bad --load-dialog";
         o.load_dialog = *n;
         return OK;
     }},
    {"--episode-menu", false,
     [](CliOptions& o, std::string_view) { o.episode_menu = true; return OK; }},
    {"--make-factory", true,
     [](CliOptions& o, std::string_view v) { o.make_factory = std::string(v); return OK; }},
    {"--help-html", true,
     [](CliOptions& o, std::string_view v) { o.help_html = std::string(v); return OK; }},
}};

}  // namespace

// Compares the whole argument, case included, so "--Size" and "--size=10x10" find nothing and
// yield null. The pointer refers to the constant table and stays valid for the whole run; the
// caller does not own it.
const CliOptionSpec* find_cli_option(std::string_view arg) noexcept {
    for (const CliOptionSpec& spec : OPTIONS)
        if (spec.name == arg) return &spec;
    return nullptr;
}

}  // namespace quill
