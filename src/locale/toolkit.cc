#include "locale/toolkit.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QTabWidget>
#include <QTableWidget>
#include <QVariant>
#include <QWidget>

#include "locale/language_keys.h"

namespace orv::locale {
namespace {

Toolkit* g_toolkit = nullptr;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && IsBlank(s[b])) ++b;
  while (e > b && IsBlank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

bool Contains(const std::string& s, std::string_view what) {
  return s.find(what) != std::string::npos;
}

void EraseAll(std::string& s, std::string_view what) {
  for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at))
    s.erase(at, what.size());
}

// The run of blanks, colons and equals signs that ends a text after its last
// other character, when the text ends in ":" or "=".
std::string FinalMark(const std::string& trimmed) {
  if (trimmed.empty() || (trimmed.back() != ':' && trimmed.back() != '=')) return {};
  size_t at = trimmed.size();
  while (at > 0 && (trimmed[at - 1] == ':' || trimmed[at - 1] == '=' || IsBlank(trimmed[at - 1])))
    --at;
  return trimmed.substr(at);
}

// The translation with the marks of the English text.
std::string FollowMarks(const std::string& english, std::string translation) {
  translation = Trim(translation);
  if (!Contains(english, "\\<")) EraseAll(translation, "\\<");

  // Button marks lead the caption, in the order the English text has them.
  EraseAll(translation, "\\!");
  EraseAll(translation, "\\?");
  std::string marks;
  const size_t bang = english.find("\\!"), query = english.find("\\?");
  if (bang != std::string::npos && (query == std::string::npos || bang < query)) {
    marks = "\\!";
    if (query != std::string::npos) marks += "\\?";
  } else if (query != std::string::npos) {
    marks = "\\?";
    if (bang != std::string::npos) marks += "\\!";
  }

  // The final ":" or "=" exactly as the English text ends.
  size_t end = translation.size();
  while (end > 0 && (translation[end - 1] == ':' || translation[end - 1] == '=')) --end;
  translation.erase(end);
  translation = Trim(translation);

  const std::string english_trimmed = Trim(english);
  const size_t lead = english.find_first_not_of(" \t");
  const std::string leading = english.substr(0, lead == std::string::npos ? english.size() : lead);
  const size_t last = english.find_last_not_of(" \t");
  const std::string trailing = last == std::string::npos ? std::string() : english.substr(last + 1);
  return leading + marks + translation + FinalMark(english_trimmed) + trailing;
}

// Qt marks the access key with "&", the table with "\<".
std::string TableText(const QString& qt) {
  QString s;
  for (int i = 0; i < qt.size(); ++i) {
    if (qt[i] == QLatin1Char('&')) {
      if (i + 1 < qt.size() && qt[i + 1] == QLatin1Char('&')) {
        s += QLatin1Char('&');
        ++i;
      } else {
        s += QStringLiteral("\\<");
      }
    } else {
      s += qt[i];
    }
  }
  return s.toStdString();
}

QString QtText(const std::string& table) {
  QString s = QString::fromStdString(table);
  s.replace(QLatin1Char('&'), QStringLiteral("&&"));
  s.replace(QStringLiteral("\\<"), QStringLiteral("&"));
  return s;
}

bool Skipped(const QWidget* w) {
  return w->property("comment").toString().contains(QLatin1String(kSkipLocalizationMarker));
}

}  // namespace

std::string Toolkit::Translate(const std::string& text, const Value& /*extra*/) {
  if (text.empty() || source_ == nullptr || !source_->IsOpen()) return text;
  const std::string& column = CurrentColumn();
  if (SameColumn(column, kOriginalColumn)) return text;
  // The index pads keys with blanks, so trailing blanks do not take part.
  std::string key = LookupKey(text);
  while (!key.empty() && IsBlank(key.back())) key.pop_back();
  const std::optional<std::string> found = source_->Translation(key, column);
  if (!found || Trim(*found).empty()) return text;
  return FollowMarks(text, *found);
}

void Toolkit::SwitchLanguage(const std::string& key) { column_ = ColumnForLanguage(key); }

const std::string& Toolkit::CurrentColumn() {
  if (override_) {
    column_ = ColumnForLanguage(*override_);
    override_.reset();
  }
  return column_;
}

bool Toolkit::HasTag(const std::string& tag, const std::string& alias) {
  if (source_ == nullptr || !SameColumn(alias, kStringsAlias)) return false;
  return source_->HasTag(tag);
}

void Toolkit::LocalizeForm(QWidget* form) {
  if (form == nullptr) return;
  auto tr = [this](const QString& s) { return s.isEmpty() ? s : QtText(Translate(TableText(s))); };

  QList<QWidget*> widgets = form->findChildren<QWidget*>();
  widgets.prepend(form);
  for (QWidget* w : widgets) {
    // Grid headers are translated even in a skipped control.
    if (auto* grid = qobject_cast<QTableWidget*>(w)) {
      for (int c = 0; c < grid->columnCount(); ++c) {
        if (QTableWidgetItem* h = grid->horizontalHeaderItem(c)) h->setText(tr(h->text()));
      }
    }
    if (Skipped(w)) continue;
    if (w->isWindow()) w->setWindowTitle(tr(w->windowTitle()));
    w->setToolTip(tr(w->toolTip()));
    w->setStatusTip(tr(w->statusTip()));
    // A control with a "caption" property sets its caption through it, so its
    // own rules (the colon after a label) apply.
    if (w->metaObject()->indexOfProperty("caption") >= 0) {
      w->setProperty("caption", tr(w->property("caption").toString()));
    } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
      button->setText(tr(button->text()));
    } else if (auto* label = qobject_cast<QLabel*>(w)) {
      label->setText(tr(label->text()));
    } else if (auto* box = qobject_cast<QGroupBox*>(w)) {
      box->setTitle(tr(box->title()));
    }
    if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
      for (int i = 0; i < tabs->count(); ++i) tabs->setTabText(i, tr(tabs->tabText(i)));
    }
  }
}

Toolkit* toolkit() { return g_toolkit; }

Toolkit* install_toolkit(Toolkit* t) {
  Toolkit* previous = g_toolkit;
  g_toolkit = t;
  return previous;
}

}  // namespace orv::locale
