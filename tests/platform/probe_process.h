// A child process of a test that answers one line per command line (the file-mapping probe).
#pragma once

#include <string>

#include <QProcess>
#include <QString>
#include <QStringList>

#include <windows.h>

class ProbeProcess {
 public:
  explicit ProbeProcess(const QString& program) {
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(program, QStringList());
    started_ = process_.waitForStarted(-1);
  }
  ~ProbeProcess() {
    process_.closeWriteChannel();
    if (!process_.waitForFinished(-1)) process_.kill();
  }
  ProbeProcess(const ProbeProcess&) = delete;
  ProbeProcess& operator=(const ProbeProcess&) = delete;

  bool started() const { return started_; }
  DWORD pid() const { return DWORD(process_.processId()); }

  // Sends one command and waits for its answer line (empty when the process ended first).
  std::string ask(const std::string& command) {
    process_.write((command + "\n").c_str());
    process_.waitForBytesWritten(-1);
    while (!process_.canReadLine()) {
      if (!process_.waitForReadyRead(-1)) return std::string();
    }
    return process_.readLine().trimmed().toStdString();
  }

 private:
  QProcess process_;
  bool started_ = false;
};
