#include "app/EventsCommand.h"

#include "platform/prefs/PrefsStore.h"
#include "platform/runtime/Printable.h"
#include "platform/sdk/EventSink.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <ctime>
#include <iomanip>
#include <limits>
#include <ostream>
#include <sstream>

namespace emberfrost::app {

namespace {

// "2027-01-01T00:00:03.250Z"
// A time the calendar cannot show (a damaged row: not a number, or beyond the year 9999) is shown as
// its number of seconds.
std::string UtcText(double seconds) {
  if (!std::isfinite(seconds) || seconds < 0.0 || seconds >= 253402300800.0) {
    std::ostringstream raw;
    raw << seconds << " s";
    return raw.str();
  }
  const double whole = std::floor(seconds);
  const auto time = static_cast<std::time_t>(whole);
  int millis = static_cast<int>(std::lround((seconds - whole) * 1000.0));
  if (millis > 999) millis = 999;
  std::tm tm{};
  gmtime_r(&time, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &tm);
  std::ostringstream out;
  out << text << '.' << std::setw(3) << std::setfill('0') << millis << 'Z';
  return out.str();
}

// The file is outside data: a text column may hold anything. Terminal lines get it escaped, whole.
std::string Shown(std::string_view text) { return platform::Printable(text, std::numeric_limits<size_t>::max()); }

nlohmann::ordered_json Fields(const std::string& text) {
  nlohmann::ordered_json fields = nlohmann::ordered_json::parse(text, nullptr, /*allow_exceptions=*/false);
  return fields.is_discarded() ? nlohmann::ordered_json(text) : fields;
}

}  // namespace

int RunEvents(const Options& options, std::ostream& out, std::ostream& err) {
  const std::filesystem::path dir = platform::ResolveDataDir(options.dataDir);
  if (dir.empty()) {
    err << "emberfrost: events: no data directory can be found (no home directory); use --data-dir\n";
    return 1;
  }
  std::vector<platform::EventRow> rows;
  std::string error;
  if (!platform::EventSink::ReadFile(dir / platform::EventSink::kFileName, options.tail, rows, error)) {
    err << "emberfrost: events: " << platform::Printable(error, 4000) << "\n";
    return 1;
  }
  for (const platform::EventRow& row : rows) {
    if (options.json) {
      nlohmann::ordered_json line = {{"id", row.id},   {"session", row.session}, {"time", UtcText(row.time)},
                                     {"sdk", row.sdk}, {"kind", row.kind},       {"fields", Fields(row.fields)}};
      // Bytes that are not UTF-8 become U+FFFD: JSON text holds nothing else.
      out << line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << "\n";
    } else {
      const std::string session = row.session.empty() ? std::string("-") : Shown(row.session.substr(0, 8));
      out << UtcText(row.time) << "  " << std::left << std::setw(8) << session << "  " << std::setw(16)
          << Shown(row.sdk) << "  " << std::setw(14) << Shown(row.kind) << "  " << Shown(row.fields) << "\n";
    }
  }
  return 0;
}

}  // namespace emberfrost::app
