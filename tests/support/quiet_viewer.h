#pragma once
// The real program started by a test on a private X server, as a reader
// who turned the new-version question off (it would come up over the
// window and hold its close): its home, configuration, data, cache,
// runtime and temporary folders are made below `root`, it talks to no
// session bus (program_on_display.h), and its output goes nowhere.
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <functional>
#include <memory>
#include <string>

#include "tests/support/program_on_display.h"
#include "tests/support/quiet_configuration.h"

namespace folivant::testing {

// Starts `program` on `document` in `working_folder`; the caller checks
// that it started. `prepare`, when given, runs just before the start, once
// the folders and the configuration are made.
inline std::unique_ptr<QProcess> StartQuietViewer(const std::string& program, const std::string& document,
                                                  const std::string& root, const std::string& display,
                                                  const std::string& working_folder,
                                                  const std::function<void(QProcess&)>& prepare = {}) {
  QProcessEnvironment env = ProgramEnvironmentOnDisplay(root, display);
  WriteQuietConfiguration(root + "/config/folivant/folivant.cfg");
  auto viewer = std::make_unique<QProcess>();
  if (prepare) prepare(*viewer);
  viewer->setProcessEnvironment(env);
  viewer->setStandardOutputFile(QProcess::nullDevice());
  viewer->setStandardErrorFile(QProcess::nullDevice());
  viewer->setWorkingDirectory(QString::fromStdString(working_folder));
  viewer->start(QString::fromStdString(program), {QString::fromStdString(document)});
  return viewer;
}

}  // namespace folivant::testing
