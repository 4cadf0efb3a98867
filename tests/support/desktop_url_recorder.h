// Stands in for the desktop's browser: while it lives, every http and https URL that Qt's
// QDesktopServices::openUrl is asked to open comes here (a URL handler registered with Qt) and is
// written down instead of being opened. Opening happens on threads of Qt's global pool, so the
// reading waits for the pool's jobs first.
#pragma once

#include <mutex>

#include <QDesktopServices>
#include <QObject>
#include <QStringList>
#include <QThreadPool>
#include <QUrl>

class DesktopUrlRecorder : public QObject {
  Q_OBJECT

 public:
  DesktopUrlRecorder() {
    for (const QString& scheme : schemes()) QDesktopServices::setUrlHandler(scheme, this, "open");
  }
  ~DesktopUrlRecorder() override {
    for (const QString& scheme : schemes()) QDesktopServices::unsetUrlHandler(scheme);
  }
  DesktopUrlRecorder(const DesktopUrlRecorder&) = delete;
  DesktopUrlRecorder& operator=(const DesktopUrlRecorder&) = delete;

  // The URLs opened so far, once every job of Qt's global pool has ended; then forgotten.
  QStringList takeOpened() {
    QThreadPool::globalInstance()->waitForDone();
    std::lock_guard<std::mutex> lock(mutex_);
    QStringList opened;
    opened.swap(opened_);
    return opened;
  }

 public slots:
  // Called on the opening thread.
  void open(const QUrl& url) {
    std::lock_guard<std::mutex> lock(mutex_);
    opened_ << url.toString();
  }

 private:
  static QStringList schemes() { return {QStringLiteral("http"), QStringLiteral("https")}; }

  std::mutex mutex_;
  QStringList opened_;  // guarded by mutex_
};
