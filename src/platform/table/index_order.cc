// Orders and change tracking over an open index file: the RecordOrder of a
// tag and the StructuralIndex that the engine calls on every change.
#include <map>
#include <optional>

#include "platform/table/index_tree.h"

namespace orv::table::cdx {

// The open index file of a table, shared with the orders opened on it so
// that they follow a rebuild (and never outlive the file they read).
struct Holder {
  std::unique_ptr<IndexFile> file;
  uint64_t epoch = 0;  // bumped whenever `file` is replaced
};

namespace {

class TagOrder : public RecordOrder {
 public:
  TagOrder(std::shared_ptr<Holder> holder, std::string tag)
      : holder_(std::move(holder)), tag_name_(std::move(tag)) {}

  Status First(uint32_t* recno) override { return Ends(recno, true); }
  Status Last(uint32_t* recno) override { return Ends(recno, false); }
  Status Next(uint32_t* recno) override { return Move(recno, true); }
  Status Prev(uint32_t* recno) override { return Move(recno, false); }

  Status PositionAt(uint32_t recno) override {
    Tag* tag;
    Status s = Resolve(&tag);
    if (!s.ok()) return s;
    std::string key;
    bool indexed = false;
    if (!(s = file().KeyOf(*tag, recno, &key, &indexed)).ok()) return s;
    if (!indexed) return SetEnd(*tag);  // not in this tag: as if past the end
    Position p;
    if (!(s = file().LowerBound(*tag, key, recno, &p)).ok()) return s;
    if (p.valid() && p.entry().key == key && p.entry().recno == recno)
      SetOn(std::move(p));
    else
      SetGap(std::move(p));
    return Status::Ok();
  }

  Status Seek(const Value& key, bool exact, uint32_t* recno, bool* found) override {
    *recno = 0;
    *found = false;
    Tag* tag;
    Status s = Resolve(&tag);
    if (!s.ok()) return s;
    std::string bytes;
    const Value in_table =
        key.is_text() ? Value::text(file().access().ToTable(key.as_text())) : key;
    if (!(s = EncodeSeekKey(in_table, tag->format, exact, &bytes)).ok()) return s;
    Position p;
    if (!tag->descending()) {
      if (!(s = file().SeekPrefix(*tag, bytes, false, &p)).ok()) return s;
    } else {
      // The first in descending order is the last ascending entry with the prefix.
      if (!(s = file().SeekPrefix(*tag, bytes, true, &p)).ok()) return s;
      if (p.valid()) {
        Position before = p;
        if (!(s = file().Step(*tag, &before, false)).ok()) return s;
        p = std::move(before);
      } else if (!(s = file().Last(*tag, &p)).ok()) {
        return s;
      }
    }
    if (p.valid() && p.entry().key.compare(0, bytes.size(), bytes) == 0) {
      *recno = p.entry().recno;
      *found = true;
      SetOn(std::move(p));
      return Status::Ok();
    }
    return SetEnd(*tag);  // a miss leaves the order past its end
  }

 private:
  IndexFile& file() { return *holder_->file; }

  // Finds the tag again when the index changed since the last call, and
  // re-locates the position by its key.
  Status Resolve(Tag** tag) {
    if (!holder_->file) return Status::NotFound("the index of tag " + tag_name_ + " is closed");
    *tag = holder_->file->FindTag(tag_name_);
    if (!*tag) return Status::NotFound("tag " + tag_name_ + " no longer exists");
    const uint64_t gen = holder_->file->generation();
    if (epoch_ == holder_->epoch && gen_ == gen) return Status::Ok();
    epoch_ = holder_->epoch;
    gen_ = gen;
    if (!have_key_) {
      pos_ = Position();
      return Status::Ok();
    }
    Position p;
    Status s = file().LowerBound(**tag, key_, recno_, &p);
    if (!s.ok()) return s;
    const bool same = p.valid() && p.entry().key == key_ && p.entry().recno == recno_;
    pos_ = std::move(p);
    on_ = on_ && same;
    return Status::Ok();
  }

  void SetOn(Position p) {
    pos_ = std::move(p);
    on_ = true;
    Remember();
  }
  // Between entries: just before `p` in ascending order (end when invalid).
  void SetGap(Position p) {
    pos_ = std::move(p);
    on_ = false;
    Remember();
  }
  // Past the end of the tag's order: after the last entry ascending,
  // before the first descending.
  Status SetEnd(const Tag& tag) {
    Position p;
    if (tag.descending()) {
      Status s = file().First(tag, &p);
      if (!s.ok()) return s;
    }
    SetGap(std::move(p));
    return Status::Ok();
  }
  void Remember() {
    have_key_ = pos_.valid();
    if (have_key_) {
      key_ = pos_.entry().key;
      recno_ = pos_.entry().recno;
    }
  }

  Status Ends(uint32_t* recno, bool first) {
    *recno = 0;
    Tag* tag;
    Status s = Resolve(&tag);
    if (!s.ok()) return s;
    Position p;
    const bool ascending_first = first != tag->descending();
    s = ascending_first ? file().First(*tag, &p) : file().Last(*tag, &p);
    if (!s.ok()) return s;
    if (!p.valid()) return SetEnd(*tag);
    *recno = p.entry().recno;
    SetOn(std::move(p));
    return Status::Ok();
  }

  Status Move(uint32_t* recno, bool next) {
    *recno = 0;
    Tag* tag;
    Status s = Resolve(&tag);
    if (!s.ok()) return s;
    const bool forward = next != tag->descending();  // in ascending terms
    if (forward) {
      // From a gap the entry after it is the one the position holds.
      if (on_ && !(s = file().Step(*tag, &pos_, true)).ok()) return s;
    } else if (!pos_.valid()) {
      // From the end the previous entry is the last one.
      if (!(s = file().Last(*tag, &pos_)).ok()) return s;
    } else {
      if (!(s = file().Step(*tag, &pos_, false)).ok()) return s;
      if (!pos_.valid()) {
        // Stepped off the start: rest in the gap before the first entry.
        if (!(s = file().First(*tag, &pos_)).ok()) return s;
        on_ = false;
        Remember();
        return Status::Ok();
      }
    }
    if (!pos_.valid()) {
      on_ = false;
      have_key_ = false;
      return Status::Ok();
    }
    *recno = pos_.entry().recno;
    on_ = true;
    Remember();
    return Status::Ok();
  }

  std::shared_ptr<Holder> holder_;
  std::string tag_name_;
  Position pos_;
  bool on_ = false;
  bool have_key_ = false;
  std::string key_;
  uint32_t recno_ = 0;
  uint64_t epoch_ = ~0ull;
  uint64_t gen_ = ~0ull;
};

}  // namespace

CdxIndex::CdxIndex(std::unique_ptr<IndexFile> file) : holder_(std::make_shared<Holder>()) {
  holder_->file = std::move(file);
}

CdxIndex::~CdxIndex() = default;

IndexFile* CdxIndex::file() { return holder_->file.get(); }

void CdxIndex::Replace(std::unique_ptr<IndexFile> file) {
  holder_->file = std::move(file);
  ++holder_->epoch;
  pending_.clear();
}

Status CdxIndex::BeforeChange(uint32_t recno) {
  // A change the index cannot follow would leave it silently wrong.
  if (!holder_->file) return Status::IoError("the index is closed; the change is refused");
  std::vector<std::optional<std::string>> keys;
  Status s = Keys(recno, &keys);
  if (!s.ok()) return s;
  pending_[recno] = std::move(keys);
  return Status::Ok();
}

Status CdxIndex::AfterChange(uint32_t recno) {
  if (!holder_->file)
    return Status::IoError("the index is closed; it no longer matches record " +
                           std::to_string(recno));
  std::vector<std::optional<std::string>> now;
  Status s = Keys(recno, &now);
  if (!s.ok()) return s;
  std::vector<std::optional<std::string>> before(now.size());
  const auto it = pending_.find(recno);
  if (it != pending_.end()) {
    before = std::move(it->second);
    pending_.erase(it);
  }
  auto& tags = holder_->file->tags();
  for (size_t i = 0; i < tags.size() && i < before.size(); ++i) {
    if (before[i] == now[i]) continue;
    if (before[i] && !(s = holder_->file->Remove(tags[i], *before[i], recno)).ok()) return s;
    if (now[i] && !(s = holder_->file->Insert(tags[i], *now[i], recno)).ok()) return s;
  }
  return Status::Ok();
}

Status CdxIndex::Forget(uint32_t recno) {
  if (!holder_->file)
    return Status::IoError("the index is closed; record " + std::to_string(recno) + " stays in it");
  std::vector<std::optional<std::string>> keys;
  Status s = Keys(recno, &keys);
  if (!s.ok()) return s;
  pending_.erase(recno);
  auto& tags = holder_->file->tags();
  for (size_t i = 0; i < tags.size() && i < keys.size(); ++i) {
    if (keys[i] && !(s = holder_->file->Remove(tags[i], *keys[i], recno)).ok()) return s;
  }
  return Status::Ok();
}

Status CdxIndex::OpenOrder(std::string_view tag, std::unique_ptr<RecordOrder>* out) {
  if (!holder_->file) return Status::NotFound("the index is closed");
  Tag* t = holder_->file->FindTag(tag);
  if (!t)
    return Status::NotFound("tag " + std::string(tag) + " not found in " + holder_->file->path());
  *out = std::make_unique<TagOrder>(holder_, t->name);
  return Status::Ok();
}

std::vector<std::string> CdxIndex::TagNames() const {
  std::vector<std::string> names;
  if (holder_->file) {
    for (const Tag& t : holder_->file->tags()) names.push_back(t.name);
  }
  return names;
}

Status CdxIndex::Keys(uint32_t recno, std::vector<std::optional<std::string>>* out) {
  auto& tags = holder_->file->tags();
  out->assign(tags.size(), std::nullopt);
  for (size_t i = 0; i < tags.size(); ++i) {
    std::string key;
    bool indexed = false;
    Status s = holder_->file->KeyOf(tags[i], recno, &key, &indexed);
    if (!s.ok())
      return Status(s.code(),
                    tags[i].Where() + ", record " + std::to_string(recno) + ": " + s.text());
    if (indexed) (*out)[i] = std::move(key);
  }
  return Status::Ok();
}

}  // namespace orv::table::cdx
