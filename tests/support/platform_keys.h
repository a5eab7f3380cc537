// Keys as the window system delivers them: queued in Qt's input queue, to
// be handled when an event loop that takes user input next runs. (QTest's
// keys on a window are handled at once, even inside a wait that excludes
// user input, which no real key is.)
#pragma once

#include <QEvent>
#include <QString>
#include <QWindow>

// The platform's entry to Qt's input queue (QtGui's qpa API, whose header
// is not installed).
class Q_GUI_EXPORT QWindowSystemInterface {
 public:
  struct SynchronousDelivery {};
  struct AsynchronousDelivery {};
  struct DefaultDelivery {};
  template <typename Delivery = QWindowSystemInterface::DefaultDelivery>
  static bool handleKeyEvent(QWindow* window, QEvent::Type t, int k, Qt::KeyboardModifiers mods,
                             const QString& text = QString(), bool autorep = false,
                             ushort count = 1);
};

namespace orv::testing {

// Queues a press and a release of `key` on `window`, as a user's key comes.
inline void QueuePlatformKey(QWindow* window, Qt::Key key) {
  for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
    QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(
        window, type, key, Qt::NoModifier);
  }
}

}  // namespace orv::testing
