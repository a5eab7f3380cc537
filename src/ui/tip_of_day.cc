/*
 * Shows a randomly picked record of a tip table in a modal window, with a button for a further
 * pick and a check box whose state is stored when the window is destroyed. The constructor builds
 * the controls, Init translates their texts, opens the table read-only and shows the first tip,
 * and mnexttip makes each later pick. alias_ ties these steps together: it is set only while the
 * window holds a table it opened itself.
 */
#include "ui/tip_of_day.h"

#include <cmath>
#include <random>

#include "app/globals.h"
#include "locale/lookup.h"
#include "platform/table/table.h"

namespace orv::ui {
namespace {

constexpr const char* kTipAlias = "quicktip";

QString Q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

// `fraction` is expected in [0, 1). A jump past the end is halved until it fits: with 10 tips,
// 0.95 gives 10.5 and then 5. With a single tip, 0.5 gives 1.5 and then 0, which becomes record 1.
// Without tips the answer is 0, which mnexttip takes as nothing to show.
int NextTipNumber(int tips, int current, double fraction) {
  if (tips <= 0) return 0;
  double jump = 1 + tips * fraction;
  while (jump > tips) jump = std::floor(jump / 2);
  if (jump == 0) return 1;
  if (jump == current) return std::min(current + 1, tips);
  return static_cast<int>(jump);
}

myquicktip::myquicktip(std::string tip_table, AppValues* values, QWidget* parent, std::function<double()> random)
    : myformsecondary(parent), tip_table_(std::move(tip_table)), values_(values), random_(std::move(random)) {
  setObjectName("myquicktip");
  setWindowTitle("Tip of the day");
  setWindowFlag(Qt::WindowMaximizeButtonHint, true);
  setWindowFlag(Qt::WindowMinimizeButtonHint, false);
  setModal(true);
  resize(420, 260);
  // A caller's own `random` makes the picks repeatable; the default keeps its engine inside the
  // lambda, which is mutable so that the engine advances from call to call.
  if (!random_) {
    random_ = [engine = std::mt19937(std::random_device{}())]() mutable {
      return std::uniform_real_distribution<double>(0.0, 1.0)(engine);
    };
  }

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
  // The folder and the file name are joined as they are, so gcpathgraphics has to end in a
  // separator.
  if (!app::gcpathgraphics.empty()) imgBulb->setPixmap(QPixmap(Q(app::gcpathgraphics + "bulb.bmp")));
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

myquicktip::~myquicktip() { CloseTable(); }

bool myquicktip::Init() {
  if (!myformsecondary::Init()) return false;
  setWindowTitle(Q(locale::I("Tip of the day")));
  lblDidYouKnow->setText(Q(locale::I("Do you know...")));
  cmdNextTip->setText(Q(locale::I("Next tip...")));
  chkShowNextTime->setText(Q(locale::I("Show tips at startup")));
  chkShowNextTime->setChecked(true);

  table::Session& session = app::data_session();
  oldalias_ = session.selected_area();
  if (!session.Used(kTipAlias)) {
    table::OpenOptions shared;
    shared.read_only = true;
    // alias_ stays empty when the alias was already in use or the table did not open. mnexttip
    // then leaves the label empty, CloseTable touches nothing, and the window still opens.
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
  // Stored only after GoTo succeeded, so a failed move keeps both the tip on show and its number.
  current_ = target;
  Value text;
  if (tips->Get("quicktip", &text).ok() && text.is_text()) {
    lblQuickTip->setText(Q(text.as_text()).trimmed());
  } else {
    lblQuickTip->clear();
  }
}

void myquicktip::CloseTable() {
  if (alias_.empty()) return;
  table::Session& session = app::data_session();
  // Closing a table we opened and selecting an area that was selected cannot
  // fail in a way the window could mend.
  (void)session.Close(alias_);
  alias_.clear();
  (void)session.SelectArea(oldalias_);
}

void myquicktip::Destroy() {
  // The setting is written once, however often Destroy is called; the base class is called each
  // time.
  if (!destroyed_) {
    destroyed_ = true;
    CloseTable();
    if (values_) values_->setappinfo("ShowQuickTip", Value::logical(chkShowNextTime->isChecked()));
  }
  myformsecondary::Destroy();
}

}  // namespace orv::ui
