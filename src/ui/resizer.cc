#include "ui/resizer.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSizeGrip>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>
#include <QToolButton>

#include <cmath>

namespace orv::ui {
namespace {

bool IsContainerKind(const QString& kind) {
  return kind == "Container" || kind == "Pageframe" || kind == "Page" || kind == "Optiongroup" ||
         kind == "Commandgroup";
}

double FontSizeOf(const QWidget* w) {
  const QFont f = w->font();
  return f.pointSizeF() > 0 ? f.pointSizeF() : f.pixelSize();
}

void SetFontSize(QWidget* w, int size) {
  if (size <= 0) return;
  QFont f = w->font();
  if (f.pointSizeF() > 0) f.setPointSize(size);
  else f.setPixelSize(size);
  w->setFont(f);
}

}  // namespace

std::optional<bool> Marker(const QWidget* w, const char* name) {
  const QVariant v = w->property(name);
  if (!v.isValid() || v.typeId() != QMetaType::Bool) return std::nullopt;
  return v.toBool();
}

QString ControlKind(const QWidget* w) {
  const QVariant explicit_kind = w->property("baseclass");
  if (explicit_kind.isValid() && !explicit_kind.toString().isEmpty()) return explicit_kind.toString();
  if (qobject_cast<const QTabWidget*>(w)) return "Pageframe";
  if (qobject_cast<const QTableView*>(w)) return "Grid";
  if (qobject_cast<const QListView*>(w)) return "Listbox";
  if (qobject_cast<const QComboBox*>(w)) return "Combobox";
  if (qobject_cast<const QAbstractSpinBox*>(w)) return "Spinner";
  if (qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QTextEdit*>(w)) return "Editbox";
  if (qobject_cast<const QLineEdit*>(w)) return "Textbox";
  if (qobject_cast<const QCheckBox*>(w)) return "Checkbox";
  if (qobject_cast<const QRadioButton*>(w)) return "Optionbutton";
  if (qobject_cast<const QAbstractButton*>(w)) return "Commandbutton";
  if (auto* label = qobject_cast<const QLabel*>(w)) {
    return label->pixmap().isNull() ? "Label" : "Image";
  }
  if (qobject_cast<const QSizeGrip*>(w)) return "Image";
  if (qobject_cast<const QGroupBox*>(w)) return "Container";
  if (auto* frame = qobject_cast<const QFrame*>(w)) {
    if (frame->frameShape() == QFrame::HLine || frame->frameShape() == QFrame::VLine) return "Line";
    return frame->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).isEmpty() ? "Shape" : "Container";
  }
  if (w->metaObject() == &QWidget::staticMetaObject) return "Container";
  return "Control";
}

std::vector<QWidget*> ControlsOf(QWidget* container) {
  std::vector<QWidget*> out;
  if (auto* tabs = qobject_cast<QTabWidget*>(container)) {
    for (int i = 0; i < tabs->count(); ++i) out.push_back(tabs->widget(i));
    return out;
  }
  for (QObject* o : container->children()) {
    auto* w = qobject_cast<QWidget*>(o);
    if (w && !w->isWindow()) out.push_back(w);
  }
  return out;
}

void resizable::Init(QWidget* form, bool anchored, bool old_type) {
  form_ = form;
  initialformheight = form->height();
  initialformwidth = form->width();
  acontrolstats.assign(1, Row{});
  if (!old_type && anchored) {
    rldisabled = true;
    rnresizemode = 0;
    if (form->minimumHeight() <= 0) form->setMinimumHeight(form->height());
    if (form->minimumWidth() <= 0) form->setMinimumWidth(form->width());
  } else {
    rldisabled = false;
    rnresizemode = 2;
  }
}

void resizable::adjustcontrols() {
  if (!form_) return;
  if (off() && !initialresize) return;
  widthmultiplier = 1;
  heightmultiplier = 1;
  if (initialresize) {
    loopthroughcontrols("INITIALIZE_AND_ADJUST");
    initialresize = false;
  } else {
    loopthroughcontrols("ADJUST");
  }
}

void resizable::loopthroughcontrols(const QString& task) {
  if (!form_ || (off() && task != "INITIALIZE_AND_ADJUST")) return;
  lnpos = 0;
  for (QWidget* c : ControlsOf(form_)) {
    ++lnpos;
    checkcontrol(c, task, false, false, false);
  }
}

void resizable::checkcontrol(QWidget* c, const QString& task, bool notresize, bool noresizeparent,
                             bool norepositionparent) {
  if (off() && task != "INITIALIZE_AND_ADJUST") return;
  if (task == "INITIALIZE_AND_ADJUST") addtoarray(c);
  const QString kind = ControlKind(c);
  const int slot = lnpos;
  if (!notresize) {
    if (resizelist.contains(kind) && !noresizeparent) setsize(c, slot);
    if (repositionlist.contains(kind) && !norepositionparent) setposition(c, slot);
  }
  if (IsContainerKind(kind)) {
    const bool child_noresize = Marker(c, "NoResizeParent").value_or(false);
    const bool child_noreposition = Marker(c, "NoRepositionParent").value_or(false);
    for (QWidget* child : ControlsOf(c)) {
      ++lnpos;
      checkcontrol(child, task, false, child_noresize, child_noreposition);
    }
  }
}

QString resizable::PathOf(const QWidget* c) const {
  QStringList parts;
  for (const QWidget* w = c; w; w = w->parentWidget()) {
    parts.prepend(w->objectName());
    if (w == form_) break;
  }
  return parts.join('.');
}

int resizable::findobjectinfo(const QWidget* control) const {
  if (control == nullptr) return 0;
  const QString path = PathOf(control);
  for (size_t i = 1; i < acontrolstats.size(); ++i) {
    if (acontrolstats[i].path == path) return static_cast<int>(i);
  }
  return 0;
}

int resizable::SlotOf(const QWidget* c, int npos) const {
  if (npos > 0 && npos < static_cast<int>(acontrolstats.size()) && acontrolstats[npos].path == PathOf(c)) return npos;
  return findobjectinfo(c);
}

void resizable::addtoarray(QWidget* c) {
  if (static_cast<int>(acontrolstats.size()) <= lnpos) acontrolstats.resize(lnpos + 1);
  Row& r = acontrolstats[lnpos];
  r.top = c->y();
  r.left = c->x();
  r.height = initialformheight > 0 ? std::optional<double>(c->height() / initialformheight) : std::nullopt;
  r.width = initialformwidth > 0 ? std::optional<double>(c->width() / initialformwidth) : std::nullopt;
  r.fontsize = initialformheight > 0 ? std::optional<double>(FontSizeOf(c) / initialformheight) : std::nullopt;
  r.path = PathOf(c);
  acontrolstats.emplace_back();
}

void resizable::setsize(QWidget* c, int npos) {
  if (off() || !form_) return;
  npos = SlotOf(c, npos);
  if (npos <= 0) return;
  if (Marker(c, "Noresize").value_or(false) || !Marker(c, "Resizable").value_or(true) ||
      !Marker(c, "Resizeable").value_or(true)) {
    return;
  }
  if (c->objectName().compare("OLEEVENTLIST", Qt::CaseInsensitive) == 0 &&
      c->property("comment").toString() == "NORESIZE") {
    return;
  }
  const Row& r = acontrolstats[npos];
  const double H = form_->height(), W = form_->width();
  const double H0 = initialformheight, W0 = initialformwidth;
  if (H0 <= 0 || W0 <= 0) return;
  const bool noreposition = Marker(c, "NoReposition").value_or(false);
  const QPoint in_form = c->mapTo(form_, QPoint(0, 0));
  const QString kind = ControlKind(c);

  double width = c->width();
  if (!Marker(c, "Noresizeh").value_or(false) && r.width) {
    width = W * *r.width * widthmultiplier;
    if (noreposition) width -= in_form.x() - in_form.x() * W / W0 * widthmultiplier;
  }
  double height = c->height();
  std::optional<int> font;
  if (!Marker(c, "Noresizev").value_or(false) && r.height) {
    const bool scale_height =
        lchangefont || !(kind == "Textbox" || kind == "Spinner" || kind == "Combobox" || kind == "Label");
    if (kind == "Editbox" && lchangefont) {
      height = H * *r.height * heightmultiplier;
      if (noreposition) height -= in_form.y() - in_form.y() * H / H0 * heightmultiplier;
      int size = static_cast<int>(std::ceil(8.0 * H / H0 * heightmultiplier));
      if (min_edit_font > 0) size = std::max(size, min_edit_font);
      size = std::max(size, min_font);
      if (max_edit_font > 0) size = std::min(size, max_edit_font);
      font = size;
    } else if (scale_height) {
      height = H * *r.height * heightmultiplier;
      if (noreposition) height -= in_form.y() - in_form.y() * H / H0 * heightmultiplier;
      if (!Marker(c, "rlNoFChange").value_or(false) && lchangefont && r.fontsize) {
        font = std::max(min_font, static_cast<int>(std::floor(H * *r.fontsize * heightmultiplier + 0.07)));
      }
    }
  }
  c->resize(std::max(0, static_cast<int>(std::lround(width))), std::max(0, static_cast<int>(std::lround(height))));
  if (font) {
    auto* grid = qobject_cast<QTableView*>(c);
    const int first_column = grid ? grid->columnWidth(0) : 0;
    SetFontSize(c, *font);
    if (grid) grid->setColumnWidth(0, first_column);
  }
}

void resizable::setposition(QWidget* c, int npos) {
  if (off() || !form_) return;
  npos = SlotOf(c, npos);
  if (npos <= 0) return;
  if (Marker(c, "NoReposition").value_or(false) || c->property(kLocalizerObjectProperty).toBool()) return;
  const Row& r = acontrolstats[npos];
  const double H = form_->height(), W = form_->width();
  if (initialformheight <= 0 || initialformwidth <= 0 || !r.top || !r.left) return;
  const double top = *r.top * H / initialformheight * heightmultiplier;
  const double left = *r.left * W / initialformwidth * widthmultiplier;
  c->move(static_cast<int>(std::lround(left)), static_cast<int>(std::lround(top)));
}

}  // namespace orv::ui
