/*
 * Shows tips in a dialog, one at a time, drawn from a table by a random number. Init opens the
 * table read-only and shows the first tip, and the button calls mnexttip for each further one.
 * NextTipNumber turns the random fraction into a record number. Destroy stores the checkbox and
 * releases the table through CloseTable, which the destructor also calls.
 */
#include "studio/forms/tip_of_day.h"

#include <QPainter>
#include <QPixmap>
#include <QRadialGradient>

#include <cmath>
#include <random>

#include "app/globals.h"
#include "locale/lookup.h"
#include "platform/table/table.h"

namespace orv::ui {
namespace {

constexpr const char* kTipAlias = "quicktip";

QString Q(const std::string& s) { return QString::fromStdString(s); }

// A light bulb in `size`, for when the graphics folder has no bulb.bmp: a
// yellow glass with a highlight above a grey screw base.
QPixmap DrawnBulb(QSize size) {
  QPixmap picture(size);
  picture.fill(Qt::transparent);
  QPainter p(&picture);
  p.setRenderHint(QPainter::Antialiasing);
  const qreal w = size.width(), h = size.height();
  const QRectF glass(w * 0.2, h * 0.04, w * 0.6, h * 0.6);
  QRadialGradient light(glass.center() - QPointF(w * 0.1, h * 0.1), glass.width() * 0.7);
  light.setColorAt(0, QColor(255, 255, 225));
  light.setColorAt(1, QColor(250, 210, 30));
  p.setPen(QPen(QColor(140, 110, 0), 1));
  p.setBrush(light);
  // The neck is drawn before the glass so that the ellipse covers its upper edge: the neck starts
  // at 0.56 of the height, the glass ends at 0.64.
  const QPolygonF neck({QPointF(w * 0.36, h * 0.56), QPointF(w * 0.64, h * 0.56),
                        QPointF(w * 0.6, h * 0.7), QPointF(w * 0.4, h * 0.7)});
  p.drawPolygon(neck);
  p.drawEllipse(glass);
  p.setPen(QPen(QColor(90, 90, 90), 1));
  p.setBrush(QColor(170, 170, 170));
  // The bands start at 0.70, 0.77 and 0.84 of the height, each 0.07 high, so they join without
  // gaps.
  for (int band = 0; band < 3; ++band) {
    p.drawRoundedRect(QRectF(w * 0.37, h * (0.7 + 0.07 * band), w * 0.26, h * 0.07), 1.5, 1.5);
  }
  p.setBrush(QColor(70, 70, 70));
  p.drawEllipse(QRectF(w * 0.43, h * 0.9, w * 0.14, h * 0.07));
  return picture;
}

}  // namespace

// Maps a fraction from 0 up to, but not including, 1 to a record number from 1 to `tips`; 0 means
// there is no tip to show. With 10 tips, 0.37 gives 4.7 and so record 4, while 0.95 gives 10.5,
// which is past the end and is halved and floored to 5.
int NextTipNumber(int tips, int current, double fraction) {
  if (tips <= 0) return 0;
  double jump = 1 + tips * fraction;
  while (jump > tips) jump = std::floor(jump / 2);
  // Halving reaches 0 when there is a single tip: 1.5 becomes floor(0.75).
  if (jump == 0) return 1;
  // The step to the next record stops at the last one.
  if (jump == current) return std::min(current + 1, tips);
  return static_cast<int>(jump);
}

myquicktip::myquicktip(std::string tip_table, AppValues* values, QWidget* parent,
                       std::function<double()> random)
    : myformsecondary(parent),
      tip_table_(std::move(tip_table)),
      values_(values),
      random_(std::move(random)) {
  setObjectName("myquicktip");
  setWindowTitle("Tip of the day");
  setWindowFlag(Qt::WindowMaximizeButtonHint, true);
  setWindowFlag(Qt::WindowMinimizeButtonHint, false);
  setModal(true);
  resize(420, 260);
  if (!random_) {
    // The engine lives inside the lambda, hence `mutable`: it is seeded once and advances with
    // each call. A caller can pass its own `random` to get a predictable order.
    random_ = [engine = std::mt19937(std::random_device{}())]() mutable {
      return std::uniform_real_distribution<double>(0.0, 1.0)(engine);
    };
  }

  // Sibling widgets stack in creation order, so the two shapes are made first to stay behind the
  // picture and the labels.
  Myshape1 = new myshape(this);
  Myshape1->setObjectName("Myshape1");
  Myshape1->setGeometry(10, 10, 400, 170);
  shpQuickTip = new myshape(this);
  shpQuickTip->setObjectName("shpQuickTip");
  shpQuickTip->setGeometry(70, 10, 340, 170);
  shpQuickTip->setAutoFillBackground(true);
  QPalette fill = shpQuickTip->palette();
  fill.setColor(QPalette::Window, Qt::white);
  shpQuickTip->setPalette(fill);
  imgBulb = new myimage(this);
  imgBulb->setObjectName("imgBulb");
  imgBulb->setGeometry(22, 22, 36, 36);
  QPixmap bulb;
  // A missing or unreadable file leaves the pixmap null, and the drawn bulb then takes its place.
  if (!app::gcpathgraphics.empty()) bulb.load(Q(app::gcpathgraphics + "bulb.bmp"));
  imgBulb->setPixmap(bulb.isNull() ? DrawnBulb(imgBulb->size()) : bulb);
  lblDidYouKnow = new mylabel(this);
  lblDidYouKnow->setObjectName("lblDidYouKnow");
  lblDidYouKnow->rlcolon = false;
  lblDidYouKnow->setText(QString::fromUtf8("Знаете ли вы, что..."));
  lblDidYouKnow->setGeometry(82, 18, 316, 22);
  QFont bold = lblDidYouKnow->font();
  bold.setBold(true);
  lblDidYouKnow->setFont(bold);
  lblQuickTip = new mylabel(this);
  lblQuickTip->setObjectName("lblQuickTip");
  lblQuickTip->rlcolon = false;
  lblQuickTip->clear();
  lblQuickTip->setWordWrap(true);
  lblQuickTip->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  lblQuickTip->setGeometry(82, 46, 316, 126);
  chkShowNextTime = new mycheckbox(this);
  chkShowNextTime->setObjectName("chkShowNextTime");
  chkShowNextTime->setText(QString::fromUtf8("Советовать при запуске"));
  chkShowNextTime->setChecked(true);
  chkShowNextTime->setGeometry(10, 188, 240, 22);
  cmdNextTip = new mycommandbutton(this);
  cmdNextTip->setObjectName("cmdNextTip");
  cmdNextTip->setText(QString::fromUtf8("Еще..."));
  cmdNextTip->setGeometry(300, 186, 110, 26);
  connect(cmdNextTip, &QPushButton::clicked, this, &myquicktip::mnexttip);
  cmdHelp->hide();
}

// Covers a window deleted without Destroy; after Destroy this does nothing, since the alias is
// already empty. The checkbox is not stored on this path.
myquicktip::~myquicktip() { CloseTable(); }

bool myquicktip::Init() {
  if (!myformsecondary::Init()) return false;
  // The captions set in the constructor are replaced here by the looked-up ones.
  setWindowTitle(Q(locale::I("Tip of the day")));
  lblDidYouKnow->setText(Q(locale::I("Do you know...")));
  cmdNextTip->setText(Q(locale::I("Next tip...")));
  chkShowNextTime->setText(Q(locale::I("Show tips at startup")));
  chkShowNextTime->setChecked(true);

  table::Session& session = app::data_session();
  // Holds a work-area number, despite its name; CloseTable selects that area again.
  oldalias_ = session.selected_area();
  if (!session.Used(kTipAlias)) {
    table::OpenOptions shared;
    shared.read_only = true;
    // alias_ is set only when this window opened the table itself, so CloseTable leaves alone a
    // table that was already open under the alias. If opening fails, the window still appears,
    // without a tip.
    if (session.Use(tip_table_, kTipAlias, shared).ok()) alias_ = kTipAlias;
  }
  mnexttip();
  return true;
}

void myquicktip::mnexttip() {
  table::Cursor* tips = alias_.empty() ? nullptr : app::data_session().Find(alias_);
  if (tips == nullptr) return;
  const int target = NextTipNumber(static_cast<int>(tips->record_count()), current_, random_());
  if (target == 0 || !tips->GoTo(static_cast<uint32_t>(target)).ok()) return;
  // Remembered only after the move succeeded, so a failed move leaves both the number and the
  // displayed tip as they were.
  current_ = target;
  Value text;
  if (tips->Get("quicktip", &text).ok() && text.is_text()) {
    lblQuickTip->setText(Q(text.as_text()).trimmed());
  } else {
    // Clears the label so that the previous tip does not stand in for a record without readable
    // text.
    lblQuickTip->clear();
  }
}

void myquicktip::CloseTable() {
  if (alias_.empty()) return;
  table::Session& session = app::data_session();
  // Closing a table we opened and selecting an area that was selected cannot
  // fail in a way the window could mend.
  (void)session.Close(alias_);
  // The empty alias marks the table as released, which makes a second call harmless.
  alias_.clear();
  (void)session.SelectArea(oldalias_);
}

void myquicktip::Destroy() {
  // The flag keeps the setting from being written again on a repeated call; the base class's
  // Destroy still runs each time. `values_` may be null, and then the checkbox is not stored.
  if (!destroyed_) {
    destroyed_ = true;
    CloseTable();
    if (values_) values_->setappinfo("ShowQuickTip", Value::logical(chkShowNextTime->isChecked()));
  }
  myformsecondary::Destroy();
}

}  // namespace orv::ui
