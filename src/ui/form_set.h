// `myformset`: a set of framework windows that live and go together. It is
// released automatically with its last window; a cancel button on any of
// its windows releases the whole set.
#pragma once

#include <QObject>
#include <QPointer>

#include <vector>

namespace orv::ui {

class myform;

class myformset : public QObject {
  Q_OBJECT
 public:
  // Creates the set with its first window `Myform1`, which takes the
  // application's font at creation.
  explicit myformset(QObject* parent = nullptr);
  ~myformset() override;

  myform* Myform1;

  // Adds a window to the set (the set does not own it; windows delete
  // themselves when closed).
  void Add(myform* form);
  // The windows still open.
  std::vector<myform*> forms() const;
  // Releases every window of the set; the set goes with the last one.
  void Release();

 private:
  void FormGone();
  std::vector<QPointer<myform>> forms_;
  bool releasing_ = false;
};

// The form set `w`'s window belongs to; nullptr when none.
myformset* FormSetOf(const QWidget* w);

}  // namespace orv::ui
