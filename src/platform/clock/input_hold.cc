#include "platform/clock/input_hold.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>

#include <memory>
#include <utility>
#include <vector>

namespace orv::clock {
namespace {

bool IsInput(QEvent::Type type) {
  switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::ContextMenu:
    case QEvent::NativeGesture:
      return true;
    default:
      return false;
  }
}

struct Held {
  QPointer<QObject> receiver;
  std::unique_ptr<QEvent> event;
};

// The one filter on the application while any hold is in place.
class Filter : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override;

  std::vector<std::function<void()>*> waits;  // of the holds in place, innermost last
  std::vector<Held> held;
  bool key_waiting = false;
};

Filter* g_filter = nullptr;  // only the UI thread holds

bool Filter::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  // A key either fires a shortcut (the shortcut's event, sent to its owner)
  // or comes as a key press; either is held and ends the waits.
  const bool key = type == QEvent::KeyPress || type == QEvent::Shortcut;
  if (!key && !IsInput(type)) return false;
  held.push_back({watched, std::unique_ptr<QEvent>(event->clone())});
  event->accept();
  if (key && !key_waiting) {
    key_waiting = true;
    // A copy: a wait may end (and its hold go) while the others are told.
    const std::vector<std::function<void()>*> to_tell = waits;
    for (std::function<void()>* tell : to_tell)
      if (*tell) (*tell)();
  }
  return true;
}

}  // namespace

InputHold::InputHold(std::function<void()> on_key) : on_key_(std::move(on_key)) {
  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr) return;
  if (g_filter == nullptr) {
    g_filter = new Filter;
    app->installEventFilter(g_filter);
  }
  g_filter->waits.push_back(&on_key_);
}

InputHold::~InputHold() {
  if (g_filter == nullptr) return;
  std::vector<std::function<void()>*>& waits = g_filter->waits;
  for (auto it = waits.begin(); it != waits.end(); ++it) {
    if (*it == &on_key_) {
      waits.erase(it);
      break;
    }
  }
  if (!waits.empty()) return;
  // The outermost hold ends: what it kept goes to the event loop, in order.
  Filter* filter = g_filter;
  g_filter = nullptr;
  if (QCoreApplication::instance() != nullptr)
    QCoreApplication::instance()->removeEventFilter(filter);
  std::vector<Held> held = std::move(filter->held);
  delete filter;
  for (Held& h : held)
    if (h.receiver) QCoreApplication::postEvent(h.receiver, h.event.release());
}

bool InputHold::key_waiting() const { return g_filter != nullptr && g_filter->key_waiting; }

bool InputHold::Active() { return g_filter != nullptr; }

}  // namespace orv::clock
