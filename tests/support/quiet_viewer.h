#pragma once
// The real program started by a test on a private X server, as a reader
// who turned the new-version question off (it would come up over the
// window and hold its close): its home, configuration, data, cache,
// runtime and temporary folders are made below `root`, it talks to no
// session bus, and its output goes nowhere.
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <string>

#include "tests/support/quiet_configuration.h"

namespace folivant::testing {

// Starts `program` on `document` in `working_folder`; the caller checks
// that it started.
inline std::unique_ptr<QProcess> StartQuietViewer(const std::string& program, const std::string& document,
                                                  const std::string& root, const std::string& display,
                                                  const std::string& working_folder) {
  for (const char* folder : {"", "/home", "/config", "/cache", "/runtime", "/tmp"}) {
    std::filesystem::create_directory(root + folder);
  }
  ::chmod((root + "/runtime").c_str(), 0700);
  WriteQuietConfiguration(root + "/config/folivant/folivant.cfg");
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("HOME", QString::fromStdString(root + "/home"));
  env.insert("XDG_CONFIG_HOME", QString::fromStdString(root + "/config"));
  env.insert("XDG_DATA_HOME", QString::fromStdString(root + "/data"));
  env.insert("XDG_CACHE_HOME", QString::fromStdString(root + "/cache"));
  env.insert("XDG_RUNTIME_DIR", QString::fromStdString(root + "/runtime"));
  env.insert("TMPDIR", QString::fromStdString(root + "/tmp"));
  env.insert("QT_QPA_PLATFORM", "xcb");
  env.insert("DISPLAY", QString::fromStdString(display));
  env.remove("DBUS_SESSION_BUS_ADDRESS");
  env.remove("WAYLAND_DISPLAY");
  env.remove("XAUTHORITY");
  auto viewer = std::make_unique<QProcess>();
  viewer->setProcessEnvironment(env);
  viewer->setStandardOutputFile(QProcess::nullDevice());
  viewer->setStandardErrorFile(QProcess::nullDevice());
  viewer->setWorkingDirectory(QString::fromStdString(working_folder));
  viewer->start(QString::fromStdString(program), {QString::fromStdString(document)});
  return viewer;
}

}  // namespace folivant::testing
