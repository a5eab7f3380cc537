/*
 * Ties windows together in both directions: the set lists them through guarded pointers, and each
 * window carries a property that leads FormSetOf back to the set. The set deletes itself once no
 * listed window is still in use.
 */
#include "ui/form_set.h"

#include "ui/controls.h"
#include "ui/myform.h"

namespace orv::ui {
namespace {

// The dynamic property that ties a window to its form set.
constexpr const char* kFormSetProperty = "orvFormSet";

}  // namespace

myformset::myformset(QObject* parent) : QObject(parent) {
  setObjectName("myformset");
  Myform1 = new myform;
  Myform1->setObjectName("Myform1");
  ApplyApplicationFont(Myform1);
  Add(Myform1);
}

myformset::~myformset() {
  for (const QPointer<myform>& f : forms_) {
    // A window that outlives the set must not keep a pointer to it, or FormSetOf would read a
    // deleted object.
    if (f) f->setProperty(kFormSetProperty, QVariant());
  }
}

void myformset::Add(myform* form) {
  if (form == nullptr) return;
  forms_.emplace_back(form);
  form->setProperty(kFormSetProperty, QVariant::fromValue(static_cast<QObject*>(this)));
  // Queued: the window is gone from the list only once its deletion is over.
  connect(form, &QObject::destroyed, this, &myformset::FormGone, Qt::QueuedConnection);
}

std::vector<myform*> myformset::forms() const {
  std::vector<myform*> out;
  for (const QPointer<myform>& f : forms_) {
    if (f) out.push_back(f);
  }
  return out;
}

void myformset::Release() {
  // Stops a nested call from walking the windows again while they are being released.
  if (releasing_) return;
  releasing_ = true;
  for (myform* f : forms()) f->Release();
  releasing_ = false;
  FormGone();
}

void myformset::FormGone() {
  for (const QPointer<myform>& f : forms_) {
    // A released window counts as gone although its object may still exist.
    if (f && !f->released()) return;
  }
  deleteLater();
}

myformset* FormSetOf(const QWidget* w) {
  if (w == nullptr || w->window() == nullptr) return nullptr;
  return qobject_cast<myformset*>(w->window()->property(kFormSetProperty).value<QObject*>());
}

}  // namespace orv::ui
