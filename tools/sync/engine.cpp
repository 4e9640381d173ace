// The sync of one collection.
#include "tools/sync/engine.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <iostream>
#include <map>
#include <set>

#include "tools/progress.h"
#include "tools/sync/dav.h"

namespace orvsync {
namespace {

// Brings one collection and the local store into step by comparing both with the state of the last
// sync. Run::Go asks List what the server has or has changed, lets Fetch bring the texts and reads
// the local units; then it settles the records the state knows, those new on the server and those
// new here. What is settled goes into `next`, which replaces the state's records. Fail ends the
// run, while trouble with a single record becomes a line in the result. The token moves on only
// after a run without failure, so otherwise the same changes are listed again.
constexpr size_t kMultigetBatch = 200;
// The state's token of a collection whose server has no sync-collection.
constexpr const char* kNoSyncCollection = "orvalis:no-sync-collection";

struct ServerItem {
  std::string href, etag;
};

struct Listing {
  bool incremental = false;
  std::map<std::string, ServerItem> items;  // by HrefKey: all (full) or changed (incremental)
  std::set<std::string> removed;            // incremental: gone
  std::string token;
};

bool Is2xx(long s) { return s >= 200 && s < 300; }

std::string MemberName(const std::string& uid, bool card) {
  // "urn:uuid:" has nine characters, so urn:uuid:1a2b becomes 1a2b.vcf; a/b@c becomes a-b-c.ics.
  // The name depends on the UID alone, which lets a sync after an interrupted one find its record
  // at the same place.
  std::string name = uid.rfind("urn:uuid:", 0) == 0 ? uid.substr(9) : uid;
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_' && c != '.') c = '-';
  if (name.empty() || name.size() > 120) name = std::to_string(Fnv64(uid));
  return name + (card ? ".vcf" : ".ics");
}

// One object serves one run: res_ gathers counts and messages and is not reset. The objects
// referred to must outlive it.
class Run {
 public:
  Run(Http& http, LocalStore& store, CollectionState& state, const Collection& c, const SyncOptions& opt)
      : http_(http), store_(store), state_(state), c_(c), opt_(opt) {}

  CollectionResult Go();

 private:
  // The first reason is kept and later ones are ignored. Returning false lets callers end with
  // return Fail(...).
  bool Fail(const std::string& why) {
    if (!res_.failed) res_.failure = why;
    res_.failed = true;
    return false;
  }
  bool Check(const HttpResponse& r, const std::string& url) {
    if (Is2xx(r.status)) return true;
    return Fail(HttpFailure(r, url));
  }
  bool List(const std::string& token, Listing* out);
  bool Fetch(const std::vector<std::string>& hrefs, std::map<std::string, std::pair<std::string, std::string>>* got);
  bool FetchOne(const std::string& href, std::string* etag, std::string* text);
  Incoming ReadServer(const std::string& text) {
    return store_.Read(text, c_.cards, c_.schedule, c_.comments, opt_.tzid);
  }
  // PUT of a local unit; 412 -> `*precondition` true.
  bool Put(const std::string& title, const std::string& href, const std::string& text, const std::string& if_match,
           std::string* etag, bool* precondition);
  std::string SaveConflict(const LocalUnit& u);
  void Lost(const Incoming& in) {
    for (const std::string& l : in.lost) res_.lines.push_back("  from the server, " + in.title + ": not kept: " + l);
  }
  bool StoreHere(const Incoming& in, const std::vector<std::string>& old_keys) {
    if (opt_.dry_run) return true;
    std::string why;
    if (store_.Store(in, old_keys, &why)) return true;
    res_.lines.push_back("  from the server, " + in.title + ": not stored: " + why);
    return false;
  }
  std::string Url(const std::string& href) const { return ResolveUrl(c_.url, href); }
  void Conflict(const LocalUnit& local, const Incoming& in);

  Http& http_;
  LocalStore& store_;
  CollectionState& state_;
  const Collection& c_;
  const SyncOptions& opt_;
  CollectionResult res_;
};

bool Run::List(const std::string& token, Listing* out) {
  const std::string self = HrefKey(c_.url);
  auto member = [&](const DavResponse& r) {
    std::string key = HrefKey(r.href);
    // A listing may name the collection itself, with or without the final slash: /a/cal plus /
    // equals /a/cal/. Taken as a member, it would be fetched as a record.
    if (key == self || key + "/" == self || r.HasChild(kDav, "resourcetype", kDav, "collection")) return false;
    // A member elsewhere would be sent the password: never followed.
    if (!SameServer(Url(r.href), c_.url)) {
      res_.lines.push_back("  the server names a member on another server (" + r.href + "): left alone");
      return false;
    }
    return true;
  };
  // The sync-collection REPORT: the changes since `token`, or everything;
  // not asked again of a collection that refused it.
  HttpResponse r;
  Multistatus ms;
  if (token != kNoSyncCollection) {
    r = http_.Send("REPORT", c_.url, SyncCollectionBody(token, {{kDav, "getetag"}}),
                   {{"Depth", "0"}, {"Content-Type", "application/xml; charset=utf-8"}});
    // With these the PROPFIND below would be no help, so they end the run. Other refusals, such as
    // 405, fall through to it.
    if (r.status == 0 || r.status == 401 || r.status == 404 || r.status == 507) return Check(r, c_.url);
    if (r.status == 207) ms = ParseMultistatus(r.body);
  }
  if (ms.ok && !ms.sync_token.empty()) {
    // An answer to an empty token holds the whole collection, so only with a token does a missing
    // member mean unchanged rather than deleted.
    out->incremental = !token.empty();
    out->token = ms.sync_token;
    for (const DavResponse& d : ms.responses) {
      if (!member(d)) continue;
      if (d.status == 404) {
        out->removed.insert(HrefKey(d.href));
        continue;
      }
      const DavProp* etag = d.Prop(kDav, "getetag");
      out->items[HrefKey(d.href)] = {d.href, etag ? etag->text : ""};
    }
    return true;
  }
  // One level deep at most: the second call has an empty token and cannot come here again.
  if (!token.empty() && token != kNoSyncCollection) return List("", out);  // no longer valid: from the start
  out->token = kNoSyncCollection;
  // No sync-collection: the ETags of every member from one PROPFIND.
  r = http_.Send("PROPFIND", c_.url, PropfindBody({{kDav, "getetag"}, {kDav, "resourcetype"}}),
                 {{"Depth", "1"}, {"Content-Type", "application/xml; charset=utf-8"}});
  // A 200 would pass Check, and the empty listing would make Go take the known records for deleted
  // on the server; it is turned into a 502 so that the run fails.
  if (r.status != 207) return Check(r.status == 200 ? HttpResponse{502, "", {}, "no multistatus"} : r, c_.url);
  ms = ParseMultistatus(r.body);
  if (!ms.ok) return Fail(c_.url + ": the server's answer to PROPFIND is no WebDAV multistatus");
  for (const DavResponse& d : ms.responses) {
    if (!member(d)) continue;
    const DavProp* etag = d.Prop(kDav, "getetag");
    out->items[HrefKey(d.href)] = {d.href, etag ? etag->text : ""};
  }
  return true;
}

bool Run::Fetch(const std::vector<std::string>& hrefs,
                std::map<std::string, std::pair<std::string, std::string>>* got) {
  const char* data_ns = c_.cards ? kCardDav : kCalDav;
  const char* data_name = c_.cards ? "address-data" : "calendar-data";
  datatool::Progress progress(opt_.progress ? *opt_.progress : std::cout, opt_.progress != nullptr);
  for (size_t at = 0; at < hrefs.size(); at += kMultigetBatch) {
    progress.Count("from the server", at, hrefs.size());
    std::vector<std::string> batch(hrefs.begin() + static_cast<long>(at),
                                   hrefs.begin() + static_cast<long>(std::min(hrefs.size(), at + kMultigetBatch)));
    HttpResponse r = http_.Send("REPORT", c_.url, MultigetBody(c_.cards, batch),
                                {{"Depth", "1"}, {"Content-Type", "application/xml; charset=utf-8"}});
    if (r.status != 207) return Check(r.status == 200 ? HttpResponse{502, "", {}, ""} : r, c_.url);
    Multistatus ms = ParseMultistatus(r.body);
    if (!ms.ok) return Fail(c_.url + ": the server's answer to a multiget is no WebDAV multistatus");
    for (const DavResponse& d : ms.responses) {
      const DavProp* data = d.Prop(data_ns, data_name);
      const DavProp* etag = d.Prop(kDav, "getetag");
      if (data != nullptr) (*got)[HrefKey(d.href)] = {etag ? etag->text : "", data->text};
    }
    // What the multiget did not give, one GET each.
    for (const std::string& h : batch) {
      if (got->count(HrefKey(h))) continue;
      std::string etag, text;
      if (!FetchOne(h, &etag, &text)) return false;
      if (!text.empty()) (*got)[HrefKey(h)] = {etag, text};
    }
  }
  return true;
}

// True with an empty text means the record is gone; false means the run has failed.
bool Run::FetchOne(const std::string& href, std::string* etag, std::string* text) {
  HttpResponse r = http_.Send("GET", Url(href), "", {});
  text->clear();
  if (r.status == 404) return true;  // gone meanwhile
  if (!Check(r, Url(href))) return false;
  *etag = r.Header("etag");
  *text = r.body;
  return true;
}

bool Run::Put(const std::string& title, const std::string& href, const std::string& text,
              const std::string& if_match, std::string* etag, bool* precondition) {
  std::map<std::string, std::string> headers = {
      {"Content-Type", c_.cards ? "text/vcard; charset=utf-8" : "text/calendar; charset=utf-8"}};
  // Without an ETag the PUT may only create, so it cannot overwrite a record that appeared
  // meanwhile; with one it may only replace that version. Either way a mismatch comes back as 412.
  if (if_match.empty()) headers["If-None-Match"] = "*";
  else headers["If-Match"] = if_match;
  HttpResponse r = http_.Send("PUT", Url(href), text, headers);
  *precondition = r.status == 412;
  // False has three meanings the callers must tell apart: a 412 sets *precondition, a refused
  // record leaves a line and res_.failed unset, and anything else has set res_.failed through
  // Check.
  if (*precondition) return false;
  // A record the server will not take (a kind of entry that collection
  // does not hold, a card it finds malformed): named, and the others go on.
  if (r.status == 400 || r.status == 403 || r.status == 409 || r.status == 413 || r.status == 415 ||
      r.status == 422) {
    res_.lines.push_back("  " + title + ": not sent: the server refused it (" + std::to_string(r.status) +
                         "); it is tried again at the next sync");
    return false;
  }
  // The server need not send an ETag here. An empty one is stored then, so the next sync fetches
  // the record and, if its hash is still the same, only takes over the ETag.
  if (!Check(r, Url(href))) return false;
  *etag = r.Header("etag");
  return true;
}

std::string Run::SaveConflict(const LocalUnit& u) {
  if (opt_.dry_run) return opt_.conflicts_dir + "/...";
  ::mkdir(opt_.conflicts_dir.c_str(), 0700);
  std::string base;
  for (char ch : u.title) base += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '-';
  while (base.find("--") != std::string::npos) base.erase(base.find("--"), 1);
  if (!base.empty() && base.back() == '-') base.pop_back();
  char stamp[32];
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
  const char* ext = u.kind == UnitKind::kAddress ? ".vcf" : ".ics";
  std::string path = opt_.conflicts_dir + "/" + base + "-" + stamp + ext;
  for (int n = 2; ::access(path.c_str(), F_OK) == 0; ++n)
    path = opt_.conflicts_dir + "/" + base + "-" + stamp + "-" + std::to_string(n) + ext;
  // O_EXCL refuses an existing file, so an earlier copy is not overwritten even if one appears
  // after the access check.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  bool ok = fd >= 0 && ::write(fd, u.text.data(), u.text.size()) == static_cast<ssize_t>(u.text.size());
  // The copy has to be on disk before Conflict replaces the local record, so a failed fsync counts
  // as a failed save. The comma closes the file in either case.
  if (fd >= 0) ok = ::fsync(fd) == 0 && ok, ::close(fd);
  return ok ? path : "";
}

void Run::Conflict(const LocalUnit& local, const Incoming& in) {
  ++res_.conflicts;
  std::string saved = SaveConflict(local);
  if (saved.empty()) {
    // Without the local copy safe on disk, the local version stays.
    res_.lines.push_back("  conflict, " + local.title + ": changed on both sides; this one could not be saved to " +
                         opt_.conflicts_dir + " (" + std::strerror(errno) + "), so it is kept and the server's is not stored");
    return;
  }
  res_.lines.push_back("  conflict, " + local.title + ": changed on both sides; the server's version is stored, "
                       "this one is in " + saved);
  StoreHere(in, {local.key});
}

CollectionResult Run::Go() {
  Listing listing;
  // List and Fetch run before anything is changed, so a failure in them returns with the state as
  // it was.
  if (!List(state_.token, &listing)) return res_;

  // The state by href.
  std::map<std::string, size_t> by_href;
  for (size_t i = 0; i < state_.records.size(); ++i) by_href[HrefKey(state_.records[i].href)] = i;

  // What changed on the server: hrefs to fetch.
  std::vector<std::string> wanted;
  std::set<std::string> gone;  // hrefs of state records deleted on the server
  for (const auto& [key, item] : listing.items) {
    auto it = by_href.find(key);
    // A member without an ETag cannot be compared and is fetched whenever it is listed. A record
    // sent by the last sync has its new ETag in the state and is not fetched back.
    if (it == by_href.end() || item.etag.empty() || state_.records[it->second].etag != item.etag)
      wanted.push_back(item.href);
  }
  // A full listing does not name deletions, so a known record missing from it counts as deleted.
  if (listing.incremental) {
    gone = listing.removed;
  } else {
    for (const auto& [key, i] : by_href)
      if (!listing.items.count(key)) gone.insert(key);
  }
  std::map<std::string, std::pair<std::string, std::string>> fetched;  // key -> etag, text
  if (!Fetch(wanted, &fetched)) return res_;

  // The local units.
  std::vector<LocalUnit> units = store_.Units(c_.cards, c_.schedule, c_.comments, opt_.tzid);
  std::map<std::string, size_t> by_key, by_uid;
  for (size_t i = 0; i < units.size(); ++i) {
    by_key[units[i].key] = i;
    by_uid.emplace(units[i].uid, i);
  }
  // Marks the units that belong to a record. Whatever is unmarked at the end is taken as new and
  // sent, so a unit matched anywhere must be marked.
  std::vector<bool> claimed(units.size(), false);

  std::vector<StateRecord> next;
  auto local_state = [&](const StateRecord& r, uint64_t* hash, const LocalUnit** single) {
    // 0 unchanged, 1 changed, 2 deleted
    *single = nullptr;
    // A record refused earlier has no local units; it counts as unchanged here, not as deleted.
    if (r.units.empty()) return 0;
    std::vector<const LocalUnit*> found;
    for (const std::string& k : r.units)
      if (auto it = by_key.find(k); it != by_key.end()) {
        found.push_back(&units[it->second]);
        claimed[it->second] = true;
      }
    if (found.empty()) return 2;
    Incoming as_in;
    for (const LocalUnit* u : found) as_in.units.push_back(*u);
    *hash = as_in.Hash();
    if (found.size() == 1) *single = found[0];
    // A missing unit counts as a change even though others are left: two of three found gives 1.
    return found.size() == r.units.size() && *hash == r.hash ? 0 : 1;
  };

  // Records of the state.
  for (StateRecord r : state_.records) {
    const std::string key = HrefKey(r.href);
    uint64_t hash = r.hash;
    const LocalUnit* local = nullptr;
    const int l = local_state(r, &hash, &local);
    auto f = fetched.find(key);
    const bool s_changed = f != fetched.end();
    const bool s_deleted = gone.count(key) > 0 && !s_changed;
    if (l == 0 && !s_changed && !s_deleted) {
      next.push_back(r);
      continue;
    }
    if (s_deleted) {
      if (l == 1 && local != nullptr) {
        // A change beats a delete: the record goes to the server again.
        std::string etag;
        bool pre = false;
        if (opt_.dry_run || Put(local->title, r.href, WithUid(local->text, r.uid), "", &etag, &pre)) {
          ++res_.sent.added;
          next.push_back({r.uid, r.href, etag, hash, r.units});
        } else if (res_.failed) {
          next.push_back(r);
          break;
        }
        continue;
      }
      if (l == 0 && !r.units.empty()) {
        std::string why;
        if (!opt_.dry_run && !store_.Remove(r.units, &why)) {
          res_.lines.push_back("  from the server: the deletion of " + r.uid + " is not done here: " + why);
          next.push_back(r);
          continue;
        }
        ++res_.received.deleted;
      }
      continue;  // gone on both sides, or only on the server
    }
    Incoming in;
    if (s_changed) in = ReadServer(f->second.second);
    // Falls through to the sending of the local change; with the new ETag taken over, the If-Match
    // of that PUT holds.
    if (s_changed && l == 1 && in.refused.empty() && in.Hash() == r.hash && r.units.size() == 1) {
      // The server changed only what the store does not hold: the local
      // change goes there as if it had not.
      r.etag = f->second.first;
    } else if (s_changed) {
      const std::string& etag = f->second.first;
      if (in.title.empty() || in.units.empty()) in.title = local ? local->title : "'" + r.uid + "'";
      if (!in.refused.empty()) {
        ++res_.kept_out;
        res_.lines.push_back("  from the server, " + in.title + ": not stored: " + in.refused +
                             (l == 2 ? "" : "; the local record is kept as it is"));
        // The new ETag is noted so that the refused text is not fetched again until it changes;
        // hash and units stay, so local changes are still noticed.
        next.push_back({r.uid, r.href, etag, r.hash, r.units});
        continue;
      }
      // For a changed record hash is that of its present local content, so the same change made on
      // both sides is no conflict and nothing is stored.
      const bool same = in.Hash() == hash;
      if (l == 1 && local != nullptr && !same) {
        Conflict(*local, in);
      } else if (!same || l == 2) {
        // A change on the server beats a deletion here: the record is stored again, with no old
        // keys to replace, and counted as added.
        if (!StoreHere(in, l == 2 ? std::vector<std::string>{} : r.units)) {
          next.push_back(r);
          continue;
        }
        l == 2 ? ++res_.received.added : ++res_.received.changed;
      }
      Lost(in);
      StateRecord now{r.uid, r.href, etag, in.Hash(), {}};
      for (const LocalUnit& u : in.units) now.units.push_back(u.key);
      next.push_back(now);
      continue;
    }
    // Changed or deleted here only.
    if (l == 1 && r.units.size() > 1) {
      res_.lines.push_back("  " + (local ? local->title : r.uid) +
                           ": one of the entries a repeating server event became; not sent back");
      next.push_back(r);
      continue;
    }
    bool recreate = false;  // the server lost it meanwhile: sent as new
    // The second attempt is for a 412 on the first: with a new ETag, or as a new record when the
    // server has lost it.
    for (int attempt = 0; attempt < 2; ++attempt) {
      bool pre = false;
      std::string etag;
      bool done = false;
      if (opt_.dry_run) {
        done = true;
      } else if (l == 1) {
        // Three cases: "" creates, "*" replaces whatever version is there because no ETag is
        // known, and a known ETag replaces just that version.
        done = Put(local->title, r.href, WithUid(local->text, r.uid), recreate ? "" : r.etag.empty() ? "*" : r.etag,
                   &etag, &pre);
      } else {
        HttpResponse d = http_.Send("DELETE", Url(r.href), "", {{"If-Match", r.etag.empty() ? "*" : r.etag}});
        pre = d.status == 412;
        done = Is2xx(d.status) || d.status == 404;
        if (!done && !pre) Check(d, Url(r.href));
      }
      if (done) {
        if (l == 1) {
          ++res_.sent.changed;
          next.push_back({r.uid, r.href, etag, hash, r.units});
        } else {
          ++res_.sent.deleted;
        }
        break;
      }
      // The old hash goes back with the record, so the local change is noticed and tried again at
      // the next sync.
      if (!pre) {
        next.push_back(r);
        break;
      }
      // Changed meanwhile: what does the server hold now?
      std::string now_etag, text;
      if (!FetchOne(r.href, &now_etag, &text)) {
        next.push_back(r);
        break;
      }
      Incoming there = ReadServer(text);
      // On the last attempt a continue here would leave the loop without putting the record into
      // next; hence the test of attempt.
      if (!text.empty() && there.refused.empty() && there.Hash() == r.hash && attempt == 0) {
        r.etag = now_etag;  // only what the store does not hold changed: once more
        continue;
      }
      if (text.empty()) {
        if (l == 2) break;  // deleted there too
        recreate = true;
        continue;
      }
      // Deleted here but changed there: the server's version comes back, as a change beats a
      // deletion.
      if (l == 1) Conflict(*local, there);
      else if (there.refused.empty() && StoreHere(there, {})) ++res_.received.added;
      StateRecord now{r.uid, r.href, now_etag, there.Hash(), {}};
      for (const LocalUnit& u : there.units) now.units.push_back(u.key);
      next.push_back(now);
      break;
    }
    if (res_.failed) break;
  }
  if (res_.failed) {
    // The records not reached stay as they were.
    std::set<std::string> have;
    for (const StateRecord& r : next) have.insert(HrefKey(r.href));
    for (const StateRecord& r : state_.records)
      if (!have.count(HrefKey(r.href))) next.push_back(r);
    // state_.token is left alone, so the next sync is told of the same changes again; what was
    // already taken over is recognised by its ETag.
    state_.records = next;
    return res_;
  }

  // New on the server.
  for (const auto& [key, got] : fetched) {
    if (by_href.count(key)) continue;
    const auto& item = listing.items.count(key) ? listing.items.at(key) : ServerItem{key, got.first};
    Incoming in = ReadServer(got.second);
    StateRecord now{in.uid, item.href, got.first, in.Hash(), {}};
    if (!in.refused.empty()) {
      ++res_.kept_out;
      res_.lines.push_back("  from the server, " + in.title + ": not stored: " + in.refused + " (kept on the server)");
      // With hash 0 and no units the record stays known without a local side: its ETag keeps it
      // from being fetched again until the server changes it.
      now.hash = 0;
      next.push_back(now);
      continue;
    }
    // A local record of the same UID or key that no state names: the same
    // record, or a conflict.
    const LocalUnit* match = nullptr;
    for (const LocalUnit& u : in.units) {
      auto k = by_key.find(u.key);
      if (k != by_key.end() && !claimed[k->second]) match = &units[k->second];
    }
    if (match == nullptr)
      if (auto k = by_uid.find(in.uid); k != by_uid.end() && !claimed[k->second] && in.units.size() == 1)
        match = &units[k->second];
    if (match != nullptr) {
      claimed[static_cast<size_t>(match - units.data())] = true;
      if (match->hash != in.Hash()) Conflict(*match, in);
    } else if (StoreHere(in, {})) {
      ++res_.received.added;
    } else {
      now.hash = 0;
      next.push_back(now);
      continue;
    }
    Lost(in);
    for (const LocalUnit& u : in.units) now.units.push_back(u.key);
    next.push_back(now);
  }

  // New here.
  std::vector<size_t> fresh;
  for (size_t i = 0; i < units.size(); ++i)
    if (!claimed[i]) fresh.push_back(i);
  datatool::Progress progress(opt_.progress ? *opt_.progress : std::cout, opt_.progress != nullptr);
  size_t count = 0;
  for (size_t i : fresh) {
    progress.Count("to the server", count++, fresh.size());
    const LocalUnit& u = units[i];
    const std::string href = HrefKey(c_.url) + MemberName(u.uid, c_.cards);
    std::string etag;
    bool pre = false;
    if (opt_.dry_run || Put(u.title, href, u.text, "", &etag, &pre)) {
      ++res_.sent.added;
      next.push_back({u.uid, href, etag, u.hash, {u.key}});
      continue;
    }
    // A failure ends the loop. A refused record gets no state record, so the next sync takes it as
    // new and tries again.
    if (!pre && res_.failed) break;
    if (!pre) continue;
    // Already there (an interrupted sync sent it): the same, or a conflict.
    std::string text;
    if (!FetchOne(href, &etag, &text)) break;
    if (text.empty()) continue;  // gone again meanwhile: sent at the next sync
    Incoming in = ReadServer(text);
    if (!in.refused.empty()) {
      res_.lines.push_back("  " + u.title + ": not sent: the server holds a record at its place (" + href +
                           ") that the store cannot read: " + in.refused);
      continue;
    }
    // If the content is the same, only the state record was lacking and nothing is transferred.
    if (in.Hash() != u.hash) Conflict(u, in);
    StateRecord now{in.uid.empty() ? u.uid : in.uid, href, etag, in.Hash(), {}};
    for (const LocalUnit& x : in.units) now.units.push_back(x.key);
    next.push_back(now);
  }
  progress.Done();
  state_.records = next;
  // After a failure among the uploads the records sent so far are kept, but not the new token.
  if (!res_.failed) state_.token = listing.token;
  return res_;
}

}  // namespace

std::string HttpFailure(const HttpResponse& r, const std::string& url) {
  if (r.status == 0) return "cannot reach the server for " + url + ": " + r.failure;
  if (r.status == 401)
    return url + ": the server refused the user name or password (401 Unauthorized); check user and the "
                 "password in sync.conf's password_file or password_command";
  if (r.status == 403) return url + ": the server does not allow this (403 Forbidden)";
  if (r.status == 404) return url + ": no such collection on the server (404); orvalis-data sync --discover URL lists them";
  if (r.status == 507) return url + ": the server has no room left (507 Insufficient Storage); nothing more was sent";
  return url + ": the server answered " + std::to_string(r.status);
}

// state is updated in place, on a failed run as well once records have been settled; nothing here
// saves it.
CollectionResult SyncCollection(Http& http, LocalStore& store, CollectionState& state, const Collection& c,
                                const SyncOptions& opt) {
  Run run(http, store, state, c, opt);
  return run.Go();
}

}  // namespace orvsync
