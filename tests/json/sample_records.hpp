// Small records written on the JSON layer the way the model's codecs are:
// required, defaulted and nullable fields, a nested record, a list of
// optional records, a fixed array, lock pairs and an enumeration.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "json/record.hpp"
#include "json/values.hpp"

namespace quill::json_test {

namespace json = quill::json;

struct Metro {
    bool on = false;
    std::int16_t vol = 80;
    std::uint8_t sig_n = 4;
    std::uint8_t sig_d = 4;
    std::uint8_t preroll = 0;
    bool operator==(const Metro&) const = default;
};

struct Row {
    std::uint8_t label = 0;
    std::uint16_t pattern = 0;
    std::optional<float> bpm;            // nullable: required in the array form
    std::optional<std::int16_t> swing;   // defaulted
    bool operator==(const Row&) const = default;
};

enum class Machine : std::uint8_t { Oneshot, Treska, Repitch, Grid, Slice, Stretch, Werp, Midi };

struct Doc {
    std::uint32_t version = 0;
    Metro metro;
    std::vector<std::optional<Row>> rows;
    std::array<std::uint8_t, 16> tlen{};
    std::vector<std::pair<std::uint8_t, std::int16_t>> locks;
    Machine machine = Machine::Oneshot;
    std::string name;
    std::optional<std::uint16_t> kit_slot;  // written only when present
    bool operator==(const Doc&) const = default;
};

bool read_value(json::Reader& r, Metro& out);
bool read_value(json::Reader& r, Row& out);
bool read_value(json::Reader& r, Machine& out);
bool read_value(json::Reader& r, Doc& out);
void write_value(json::ValueWriter& w, const Metro& m);
void write_value(json::ValueWriter& w, const Row& row);
void write_value(json::ValueWriter& w, Machine m);
void write_value(json::ValueWriter& w, const Doc& d);

}  // namespace quill::json_test
