#include "app/EventsCommand.h"

#include "platform/prefs/PrefsStore.h"
#include "platform/sdk/EventSink.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <ctime>
#include <iomanip>
#include <ostream>
#include <sstream>

namespace emberfrost::app {

namespace {

// "2027-01-01T00:00:03.250Z"
std::string UtcText(double seconds) {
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
    err << "emberfrost: events: " << error << "\n";
    return 1;
  }
  for (const platform::EventRow& row : rows) {
    if (options.json) {
      nlohmann::ordered_json line = {{"id", row.id},     {"session", row.session}, {"time", UtcText(row.time)},
                                     {"sdk", row.sdk},   {"kind", row.kind},       {"fields", Fields(row.fields)}};
      out << line.dump() << "\n";
    } else {
      const std::string session = row.session.empty() ? std::string("-") : row.session.substr(0, 8);
      out << UtcText(row.time) << "  " << std::left << std::setw(8) << session << "  " << std::setw(16) << row.sdk
          << "  " << std::setw(14) << row.kind << "  " << row.fields << "\n";
    }
  }
  return 0;
}

}  // namespace emberfrost::app
