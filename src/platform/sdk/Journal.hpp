#pragma once
// Where the offline SDKs record what they were asked: one JSON object per line in a file of the data
// folder (<data-dir>/ads.jsonl for the ad-mediation SDK, <data-dir>/analytics.jsonl for both analytics
// SDKs). The program gives the data folder once at start; until then nothing is recorded.
//
// Appending opens the file, writes the whole line with one append and closes it again, so a line is
// either whole in the file or absent (a short write is cut back off). The file is created with mode
// 0600. Calls are serialised by a mutex; any thread.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/Result.hpp"

namespace platform::sdk {

// The folder the SDKs write their journals into (the program's --data-dir). Empty path = none.
void setDataDir(std::filesystem::path dir);
std::optional<std::filesystem::path> dataDir();

// The game time an SDK stamps its lines with, in seconds: a world's SDK reads its world's scaled time.
using GameClock = std::function<double()>;

// Seconds rounded to milliseconds, so that journal lines read 4.7 rather than 4.7000000000000028.
double journalSeconds(double seconds);

enum class Appended { Written, NoDataDir };

// Appends `jsonObject` (one serialised JSON object, no line break in it) plus '\n' to
// <data-dir>/<fileName>. NoDataDir when no folder was given; an error text (path and reason) when the
// file cannot be opened or the line cannot be written whole.
Result<Appended> appendJournalLine(std::string_view fileName, std::string_view jsonObject);

}  // namespace platform::sdk
