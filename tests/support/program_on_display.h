#pragma once
// The environment of a copy of the real program started on the test's own
// X server (x_display.h): its home, configuration, data, cache, runtime and
// temporary folders below `root`, made here (the runtime folder private to
// the user), its windows on `display`, and its first-page report on
// standard error. Nothing of the session around the test run (its bus,
// Wayland or X authority) reaches it. Its session bus is an address below
// its runtime folder where no bus listens: every connection fails at once.
// Without an address, the D-Bus library would launch a bus of its own
// through the X server, which several programs starting at once on a busy
// machine can leave hanging (the toolkit's accessibility bridge waits for
// that bus before the first window paints).
#include <QProcessEnvironment>
#include <QString>

#include <sys/stat.h>

#include <filesystem>
#include <string>

namespace folivant::testing {

inline QProcessEnvironment ProgramEnvironmentOnDisplay(const std::string& root, const std::string& display) {
  for (const char* folder : {"", "/home", "/config", "/cache", "/runtime", "/tmp"}) {
    std::filesystem::create_directory(root + folder);
  }
  ::chmod((root + "/runtime").c_str(), 0700);
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("HOME", QString::fromStdString(root + "/home"));
  env.insert("XDG_CONFIG_HOME", QString::fromStdString(root + "/config"));
  env.insert("XDG_DATA_HOME", QString::fromStdString(root + "/data"));
  env.insert("XDG_CACHE_HOME", QString::fromStdString(root + "/cache"));
  env.insert("XDG_RUNTIME_DIR", QString::fromStdString(root + "/runtime"));
  env.insert("TMPDIR", QString::fromStdString(root + "/tmp"));
  env.insert("QT_QPA_PLATFORM", "xcb");
  env.insert("DISPLAY", QString::fromStdString(display));
  env.insert("FOLIVANT_REPORT_FIRST_PAGE", "1");
  env.insert("DBUS_SESSION_BUS_ADDRESS", QString::fromStdString("unix:path=" + root + "/runtime/no-bus"));
  env.remove("WAYLAND_DISPLAY");
  env.remove("XAUTHORITY");
  return env;
}

}  // namespace folivant::testing
