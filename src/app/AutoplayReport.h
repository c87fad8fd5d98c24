#pragma once
// The report of a headless run: one line per level played, written when the level's post-match chain
// has ended (the next load of "Game"), so that the stored gold and level are those after the chain.
// With --json each line is one JSON object (the balance simulator reads them with ParseLevelReport):
//   {"level":5,"layout":"Twin Ponds","bonus":false,"side":"FIRE","skill":"expert","outcome":"win","reason":null,
//    "seconds":21.48,"candles":4,"candlesLit":4,"collectedGold":3,"gold":40,"storedLevel":6}
// `seconds` is game time from the start of play (the joystick, opponents and timer starting) to the
// outcome. The report only reads the scene: it is an engine system that looks at the match controller
// at the end of every frame (before a scene load requested in that frame happens) and writes a level's
// line when the next scene has been loaded.
#include "app/SimCommand.h"

#include "platform/runtime/Engine.h"

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>

namespace emberfrost {
class GameController;
}

namespace emberfrost::app {

std::string FormatLevelReportJson(const LevelReport& report);
std::string FormatLevelReportText(const LevelReport& report);

class AutoplayReport : public platform::EngineSystem {
 public:
  // Adds itself to the engine's systems (and removes itself when destroyed).
  // `skill`: the name of the autopilot's skill, written in every report.
  AutoplayReport(platform::Engine& engine, std::ostream& out, bool json, std::string skill = "expert");
  ~AutoplayReport() override;
  AutoplayReport(const AutoplayReport&) = delete;
  AutoplayReport& operator=(const AutoplayReport&) = delete;

  // At the end of the run: a level decided but whose chain did not end yet is reported as it stands.
  void Finish();

  int LevelsReported() const { return reported_; }
  // A level is decided and waits for its post-match chain to end before it is written.
  bool LevelDecided() const { return pending_.has_value(); }
  const std::optional<LevelReport>& Last() const { return last_; }

  void OnLateFrame(float deltaTime) override;
  void OnSceneLoaded(const std::string& name) override;

 private:
  void Write();

  platform::Engine& engine_;
  std::ostream& out_;
  bool json_;
  std::string skill_;
  GameController* match_ = nullptr;
  std::optional<double> playStart_;
  std::optional<LevelReport> pending_;  // decided, waiting for the chain to end
  std::optional<LevelReport> last_;
  int reported_ = 0;
};

}  // namespace emberfrost::app
