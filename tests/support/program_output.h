#pragma once
// Runs a Debian tool (unzip, bsdtar ...) that checks what the program
// wrote, and answers its standard output with its exit status.
#include <QProcess>
#include <QString>
#include <QStringList>
#include <string>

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

}  // namespace folivant::testing
