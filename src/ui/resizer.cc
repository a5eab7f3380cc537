/*
 * Scales the controls of a form when its size changes. Sizes, fonts and grid columns are recorded
 * as fractions of the form's starting size and positions as pixels, one row for each control, and
 * a later pass works out the new geometry from these rows. Init comes first; the first
 * adjustcontrols then records and adjusts in one walk, and later calls only adjust. The walk
 * numbers controls depth first in lnpos, which is also the row number, with the object-name path
 * as a check. Row 0 is a placeholder, so 0 means that a control has no row.
 */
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
#include <QProgressBar>
#include <QGuiApplication>
#include <QScreen>
#include <QFontMetrics>
#include <QTreeView>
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

// The kinds whose children checkcontrol visits. A grid is not among them because setsize handles
// its columns.
bool IsContainerKind(const QString& kind) {
  return kind == "Container" || kind == "Pageframe" || kind == "Page" || kind == "Optiongroup" ||
         kind == "Commandgroup";
}

// Qt reports a point size of -1 for a font set in pixels, so the pixel size is used then.
double FontSizeOf(const QWidget* w) {
  const QFont f = w->font();
  return f.pointSizeF() > 0 ? f.pointSizeF() : f.pixelSize();
}

// Writes in the unit FontSizeOf reads, so a recorded font fraction keeps its meaning. A size of 0
// or less is ignored, since Qt does not accept it.
void SetFontSize(QWidget* w, int size) {
  if (size <= 0) return;
  QFont f = w->font();
  if (f.pointSizeF() > 0)
    f.setPointSize(size);
  else
    f.setPixelSize(size);
  w->setFont(f);
}

// The column widths of a list or combo box of several columns, multiplied
// by `factor`, never below 0, as whole pixels.
void ScaleListColumns(QWidget* c, double factor) {
  // Stays null for a plain one-column list, which has no header to scale.
  QHeaderView* header = nullptr;
  if (auto* tree = qobject_cast<QTreeView*>(c)) header = tree->header();
  if (auto* combo = qobject_cast<QComboBox*>(c)) {
    if (auto* tree = qobject_cast<QTreeView*>(combo->view())) header = tree->header();
    if (auto* table = qobject_cast<QTableView*>(combo->view())) header = table->horizontalHeader();
  }
  if (header == nullptr) return;
  for (int i = 0; i < header->count(); ++i) {
    // Multiplies the present width, not a recorded one, so the factor must be the change made by
    // this resize alone.
    header->resizeSection(
        i, std::max(0, static_cast<int>(std::lround(header->sectionSize(i) * factor))));
  }
}

}  // namespace

// Keeps "not set" apart from false, so each caller picks its own default. A property of another
// type, such as the text "true", counts as not set.
std::optional<bool> Marker(const QWidget* w, const char* name) {
  const QVariant v = w->property(name);
  if (!v.isValid() || v.typeId() != QMetaType::Bool) return std::nullopt;
  return v.toBool();
}

// The order of the tests matters because derived classes must come before their bases: the item
// views and QLabel are QFrames, and check boxes and radio buttons are QAbstractButtons. A
// "baseclass" property overrides the class altogether.
QString ControlKind(const QWidget* w) {
  const QVariant explicit_kind = w->property("baseclass");
  if (explicit_kind.isValid() && !explicit_kind.toString().isEmpty())
    return explicit_kind.toString();
  if (qobject_cast<const QTabWidget*>(w)) return "Pageframe";
  if (qobject_cast<const QTableView*>(w)) return "Grid";
  // A list of several columns, as the record finder's field list.
  if (qobject_cast<const QTreeView*>(w)) return "Listbox";
  // The progress windows' bar is the progress-bar control of the lists.
  if (qobject_cast<const QProgressBar*>(w)) return "Olecontrol";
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
    // A plain frame counts as a container only while it has a child widget of its own.
    return frame->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).isEmpty() ? "Shape"
                                                                               : "Container";
  }
  // Matches a bare QWidget only; a subclass with its own meta object ends up as "Control".
  if (w->metaObject() == &QWidget::staticMetaObject) return "Container";
  return "Control";
}

// The order of the result fixes the row numbers, so it has to be the same from one walk to the
// next.
std::vector<QWidget*> ControlsOf(QWidget* container) {
  std::vector<QWidget*> out;
  if (auto* tabs = qobject_cast<QTabWidget*>(container)) {
    // Pages are asked for by index because QTabWidget keeps them inside an internal stack, not as
    // direct children.
    for (int i = 0; i < tabs->count(); ++i) out.push_back(tabs->widget(i));
    return out;
  }
  for (QObject* o : container->children()) {
    auto* w = qobject_cast<QWidget*>(o);
    // Dialogs and other windows owned by the container are left out, as they do not lie within its
    // area.
    if (w && !w->isWindow()) out.push_back(w);
  }
  return out;
}

void resizable::Init(QWidget* form, bool anchored, bool old_type) {
  form_ = form;
  initialformheight = form->height();
  initialformwidth = form->width();
  // Drops all earlier rows and leaves only the placeholder at 0.
  acontrolstats.assign(1, Row{});
  if (!old_type && anchored) {
    rldisabled = true;
    rnresizemode = 0;
    // Set only where no minimum exists, so a limit chosen by the form itself is kept.
    if (form->minimumHeight() <= 0) form->setMinimumHeight(form->height());
    if (form->minimumWidth() <= 0) form->setMinimumWidth(form->width());
  } else {
    rldisabled = false;
    rnresizemode = 2;
  }
}

void resizable::adjustcontrols() {
  if (!form_) return;
  // The first pass goes ahead even when off() holds, so the starting geometry is still recorded;
  // setsize and setposition then change nothing.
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
  // Restarting the count lets each control meet the row it was given in the first walk.
  lnpos = 0;
  for (QWidget* c : ControlsOf(form_)) {
    ++lnpos;
    checkcontrol(c, task, false, false, false);
  }
}

// Handles one control and then its children. notresize applies to this control alone, and its
// children are still adjusted.
void resizable::checkcontrol(QWidget* c, const QString& task, bool notresize, bool noresizeparent,
                             bool norepositionparent) {
  if (off() && task != "INITIALIZE_AND_ADJUST") return;
  // Must come before any resizing, or the changed size would be recorded as the starting one.
  if (task == "INITIALIZE_AND_ADJUST") addtoarray(c);
  const QString kind = ControlKind(c);
  // Kept in a local because the visits to the children move lnpos on.
  const int slot = lnpos;
  if (!notresize) {
    if (resizelist.contains(kind) && !noresizeparent) setsize(c, slot);
    if (repositionlist.contains(kind) && !norepositionparent) setposition(c, slot);
  }
  if (task == "UpdateContainerTreeInfo") {
    // Recorded after the resize, so the row holds the geometry just set.
    lnpos = slot;
    updateobjectinfo(c);
  }
  if (IsContainerKind(kind)) {
    // Read from each container for its direct children only; deeper levels follow the markers of
    // their own parent.
    const bool child_noresize = Marker(c, "NoResizeParent").value_or(false);
    const bool child_noreposition = Marker(c, "NoRepositionParent").value_or(false);
    for (QWidget* child : ControlsOf(c)) {
      ++lnpos;
      checkcontrol(child, task, false, child_noresize, child_noreposition);
    }
  }
}

// Gives names joined by dots from the form down, such as "form.page.box". Controls with equal
// names under one parent share a path, and findobjectinfo then returns the first of them.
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

// Tries the number from the walk first and searches by path only when that row belongs to another
// control, as happens after controls are added or removed.
int resizable::SlotOf(const QWidget* c, int npos) const {
  if (npos > 0 && npos < static_cast<int>(acontrolstats.size()) &&
      acontrolstats[npos].path == PathOf(c))
    return npos;
  return findobjectinfo(c);
}

void resizable::addtoarray(QWidget* c) {
  if (static_cast<int>(acontrolstats.size()) <= lnpos) acontrolstats.resize(lnpos + 1);
  Row& r = acontrolstats[lnpos];
  r.top = c->y();
  r.left = c->x();
  // Left empty when the form has no height, which avoids a division by zero; setsize then leaves
  // that dimension alone.
  r.height =
      initialformheight > 0 ? std::optional<double>(c->height() / initialformheight) : std::nullopt;
  r.width =
      initialformwidth > 0 ? std::optional<double>(c->width() / initialformwidth) : std::nullopt;
  r.fontsize = initialformheight > 0 ? std::optional<double>(FontSizeOf(c) / initialformheight)
                                     : std::nullopt;
  r.path = PathOf(c);
  // Cleared because a row may be filled more than once.
  r.columns.clear();
  if (auto* grid = qobject_cast<QTableView*>(c); grid && grid->model() && initialformwidth > 0) {
    for (int i = 0; i < grid->model()->columnCount(); ++i)
      r.columns.push_back(grid->columnWidth(i) / initialformwidth);
  }
  acontrolstats.emplace_back();
}

void resizable::setsize(QWidget* c, int npos) {
  if (off() || !form_) return;
  npos = SlotOf(c, npos);
  if (npos <= 0) return;
  // Both spellings are honoured and default to true, so an unmarked control is resized and a false
  // in either one stops it.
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
    // A control 100 wide on a form 400 wide has the fraction 0.25; at a form width of 600 it
    // becomes 150.
    width = W * *r.width * widthmultiplier;
    // A control that stays in place grows further, so its right edge still lands where scaling
    // would put it. At x 40 with the form going from 400 to 600, 150 becomes 170 and the edge is
    // at 210, which is 1.5 times the original 140.
    if (noreposition) width -= in_form.x() - in_form.x() * W / W0 * widthmultiplier;
  }
  double height = c->height();
  std::optional<int> font;
  if (!Marker(c, "Noresizev").value_or(false) && r.height) {
    // While fonts stay fixed, one-line controls keep their height, since their text does not grow.
    const bool scale_height = lchangefont || !(kind == "Textbox" || kind == "Spinner" ||
                                               kind == "Combobox" || kind == "Label");
    if (kind == "Editbox" && lchangefont) {
      height = H * *r.height * heightmultiplier;
      if (noreposition) height -= in_form.y() - in_form.y() * H / H0 * heightmultiplier;
      // Starts from size 8, not from the recorded font, and rounds up: a form going from 300 to
      // 450 high gives 12. The upper limit is applied last, so it wins over both lower ones.
      int size = static_cast<int>(std::ceil(8.0 * H / H0 * heightmultiplier));
      if (min_edit_font > 0) size = std::max(size, min_edit_font);
      size = std::max(size, min_font);
      if (max_edit_font > 0) size = std::min(size, max_edit_font);
      font = size;
    } else if (scale_height) {
      height = H * *r.height * heightmultiplier;
      if (noreposition) height -= in_form.y() - in_form.y() * H / H0 * heightmultiplier;
      if (!Marker(c, "rlNoFChange").value_or(false) && lchangefont && r.fontsize) {
        // Rounds down, but the 0.07 lifts a result just short of a whole size: 9.95 gives 10 and
        // 9.6 gives 9.
        font = std::max(min_font,
                        static_cast<int>(std::floor(H * *r.fontsize * heightmultiplier + 0.07)));
      }
    }
  }
  // Taken before the resize, because the columns of lists scale by the ratio of new to old width.
  const int old_width = c->width();
  c->resize(std::max(0, static_cast<int>(std::lround(width))),
            std::max(0, static_cast<int>(std::lround(height))));
  auto* grid = qobject_cast<QTableView*>(c);
  if (font) {
    // Column 0 is read and put back so that the font change does not alter its width.
    const int first_column = grid ? grid->columnWidth(0) : 0;
    SetFontSize(c, *font);
    if (grid) grid->setColumnWidth(0, first_column);
  }
  const bool keep_width = Marker(c, "Noresizeh").value_or(false);
  if (grid && !keep_width && resizelist.contains("Column") &&
      !Marker(c, "NoResizeParent").value_or(false)) {
    // The grid's columns scale with the window as controls of their own.
    for (int i = 0; i < static_cast<int>(r.columns.size()) && grid->model() &&
                    i < grid->model()->columnCount();
         ++i) {
      // Computed from the recorded fractions, so rounding does not build up over many resizes.
      grid->setColumnWidth(
          i, std::max(0, static_cast<int>(std::lround(W * r.columns[i] * widthmultiplier))));
    }
  } else if ((kind == "Listbox" || kind == "Combobox") && !keep_width && old_width > 0) {
    ScaleListColumns(c, static_cast<double>(c->width()) / old_width);
  }
}

// Must use the same row and multipliers as setsize, so that position and size stay in step. A
// control marked NoReposition keeps its place, and setsize makes up for it.
void resizable::setposition(QWidget* c, int npos) {
  if (off() || !form_) return;
  npos = SlotOf(c, npos);
  if (npos <= 0) return;
  if (Marker(c, "NoReposition").value_or(false) || c->property(kLocalizerObjectProperty).toBool())
    return;
  const Row& r = acontrolstats[npos];
  const double H = form_->height(), W = form_->width();
  if (initialformheight <= 0 || initialformwidth <= 0 || !r.top || !r.left) return;
  // A top of 40 on a form growing from 300 to 450 high becomes 60. The value is relative to the
  // parent, as move expects.
  const double top = *r.top * H / initialformheight * heightmultiplier;
  const double left = *r.left * W / initialformwidth * widthmultiplier;
  c->move(static_cast<int>(std::lround(left)), static_cast<int>(std::lround(top)));
}

// Fractions are taken against the form size held in initialformheight and initialformwidth, which
// adjustcontainer sets to the present size beforehand.
void resizable::updateobjectinfo(QWidget* c) {
  if (off() || c == nullptr) return;
  const int slot = SlotOf(c, lnpos);
  if (slot <= 0) return;
  Row& r = acontrolstats[slot];
  r.top = c->y();
  r.left = c->x();
  if (initialformheight > 0) r.height = c->height() / initialformheight;
  if (initialformwidth > 0) r.width = c->width() / initialformwidth;
  const double font = FontSizeOf(c);
  if (initialformheight > 0 && font > 0) r.fontsize = font / initialformheight;
  if (auto* grid = qobject_cast<QTableView*>(c); grid && grid->model() && initialformwidth > 0) {
    r.columns.clear();
    for (int i = 0; i < grid->model()->columnCount(); ++i)
      r.columns.push_back(grid->columnWidth(i) / initialformwidth);
  }
}

void resizable::mstoreobjectpos(QWidget* c) {
  if (off() || c == nullptr) return;
  const int slot = findobjectinfo(c);
  if (slot <= 0) return;
  // updateobjectinfo finds its row through lnpos, so it is pointed at this control first.
  lnpos = slot;
  updateobjectinfo(c);
}

// Carries a change in the size of one container over to its children and records the result. A
// grid is only recorded again, since checkcontrol does not go into it.
void resizable::adjustcontainer(QWidget* container) {
  if (off() || !form_ || container == nullptr) return;
  const QString kind = ControlKind(container);
  if (kind != "Container" && kind != "Pageframe" && kind != "Grid") return;
  const int slot = findobjectinfo(container);
  if (slot <= 0) return;
  const Row& r = acontrolstats[slot];
  if (!r.width || !r.height || *r.width <= 0 || *r.height <= 0) return;
  initialformheight = form_->height();
  initialformwidth = form_->width();
  if (initialformheight <= 0 || initialformwidth <= 0) return;
  // Compares the actual width with the one the recorded fraction predicts. A container with
  // fraction 0.5 on a form 800 wide should be 400; at 600 the children are scaled by 1.5.
  widthmultiplier = container->width() / (initialformwidth * *r.width);
  heightmultiplier = container->height() / (initialformheight * *r.height);
  lnpos = slot;
  // The container itself keeps its size; its children follow it.
  checkcontrol(container, "UpdateContainerTreeInfo", true, false, false);
  // Put back so that the next pass follows the form alone.
  widthmultiplier = 1;
  heightmultiplier = 1;
}

// Makes the form's present size the new starting point; the next adjustcontrols records every row
// again.
void resizable::reset() {
  if (off() || !form_) return;
  initialresize = true;
  acontrolstats.assign(1, Row{});
  initialformheight = form_->height();
  initialformwidth = form_->width();
}

// Each limit belongs to the higher class: 1024 gives 3 and 1023 gives 2.
int resizable::ResolutionClass(int width) {
  if (width >= 1280) return 4;
  if (width >= 1024) return 3;
  if (width >= 800) return 2;
  return 1;
}

void resizable::adjust_to_resolution(int screen_width) {
  if (off() || !form_) return;
  // Zero or less means that the form's own screen is asked, then the primary one, with 1024
  // assumed when there is none.
  if (screen_width <= 0) {
    const QScreen* s = form_->screen() ? form_->screen() : QGuiApplication::primaryScreen();
    screen_width = s ? s->geometry().width() : 1024;
  }
  const int present = ResolutionClass(screen_width);
  const int designed = form_defaultresolution;
  if (present != designed) {
    bool large = false;
    if (large_system_fonts) {
      large = large_system_fonts();
    } else {
      // Used only when no large_system_fonts function is set; any difference from these four
      // measures counts as large fonts.
      const QFontMetrics m(QFont("MS Sans Serif", 8));
      large = !(m.height() == 13 && m.descent() == 2 && m.averageCharWidth() == 5 &&
                m.maxWidth() == 11);
    }
    const double width_factor = 1.25, height_factor = large ? 1.21 : 1.25;
    const bool up = present > designed;
    const int steps = std::abs(present - designed);
    // Adds 0.03 to the first step so that the usual widths are met. From class 2 to 4, 800 * 1.28
    // gives 1024, and 1024 * 1.25 gives 1280.
    const bool first_step_more = (up && designed == 1 && steps > 1) || (up && designed == 2) ||
                                 (!up && designed == 3) || (!up && designed == 4 && steps > 1);
    double w = form_->width(), h = form_->height();
    for (int step = 0; step < steps; ++step) {
      const double extra = (step == 0 && first_step_more) ? 0.03 : 0.0;
      const double fw = width_factor + extra, fh = height_factor + extra;
      // Rounded at every step, so each step starts from whole pixels.
      w = std::round(up ? w * fw : w / fw);
      h = std::round(up ? h * fh : h / fh);
    }
    form_->resize(static_cast<int>(w), static_cast<int>(h));
  }
  // Remembered so that a second call for the same screen class does not resize the form again.
  form_defaultresolution = present;
  adjustcontrols();
}

}  // namespace orv::ui
