#pragma once
// Runs a Debian tool (unzip, bsdtar ...) that checks what the program
// wrote, and answers its standard output with its exit status.
#include <QProcess>
#include <QString>
#include <QStringList>
#include <sstream>
#include <string>
#include <vector>

namespace folivant::testing {

struct ProgramOutput {
  // The exit code; -1 when the tool did not end normally.
  int status = -1;
  std::string text;
};

inline ProgramOutput CaptureProgram(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.start(program, arguments);
  process.waitForFinished(60000);
  return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
          process.readAllStandardOutput().toStdString()};
}

// The entry names `unzip -Z1` lists, in the archive's order. `archive` is
// passed as text: give a UTF-8 path.
inline std::vector<std::string> ZipEntryNames(const std::string& archive) {
  std::vector<std::string> names;
  std::istringstream lines(CaptureProgram("unzip", {"-Z1", QString::fromStdString(archive)}).text);
  for (std::string line; std::getline(lines, line);) names.push_back(line);
  return names;
}

}  // namespace folivant::testing
