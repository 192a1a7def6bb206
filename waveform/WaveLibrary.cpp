// The waveform library of the document model: named waveforms kept sorted by name in
// "waveform.wlb" (int32 version, int32 revision, then the collection), loaded on first
// use and rewritten whole after every change. An entry is added by writing the waveform's
// record into the fixed temporary file and reading it back, which gives a full copy.
//
// A library file that exists but cannot be read is never rewritten: adding to it would
// otherwise replace every entry it holds with the one new entry.

#include <cstdio>

#include "waveform/ArchiveReader.h"
#include "waveform/ArchiveWriter.h"
#include "waveform/WaveErrors.h"
#include "platform/system/FileAccess.h"
#include "waveform/WaveModel.h"

namespace {

// Adds a slash only when the directory does not already end in one; an empty directory gives the
// bare name, which resolves against the working directory.
std::string inDirectory(const std::string& dir, const char* name) {
    if (dir.empty()) return name;
    return dir.back() == '/' ? dir + name : dir + "/" + name;
}

}  // namespace

std::string WaveModel::libraryPath() const { return inDirectory(libraryDirectory_, libraryFileName); }

std::string WaveModel::libraryTempPath() const { return inDirectory(libraryDirectory_, libraryTempName); }

// damaged tells whether the file exists but could not be used. A missing or empty file is a load
// failure without damage, so a first add may create the library. An unreadable, oversized or
// undecodable file counts as damaged, and libraryAdd then refuses to rewrite it.
std::int32_t WaveModel::readLibrary(WaveformList& list, const std::string& path, bool* damaged) {
    if (damaged) *damaged = false;
    std::string data;
    numora::FileRead r = numora::readWholeFile(path, maxFileBytes, data);
    if (r == numora::FileRead::Missing || (r == numora::FileRead::Ok && data.empty())) return WaveLibraryLoadFailed;
    if (damaged) *damaged = true;
    if (r != numora::FileRead::Ok) return WaveLibraryLoadFailed;
    std::int32_t code = readLibraryBytes(list, data);
    if (damaged) *damaged = code != WaveOk;
    return code;
}

// Decodes into a separate list and replaces the target only after the whole collection was read,
// so a failed decode leaves the target as it was.
std::int32_t WaveModel::readLibraryBytes(WaveformList& list, const std::string& data) {
    ArchiveReader in(data);
    std::int32_t version = in.getInt32();
    in.getInt32();  // revision: not used
    if (in.failed()) return WaveLibraryLoadFailed;
    if (version != 2 && version != 3) return WaveLibraryVersion;
    in.setVersion(version);
    WaveformList read;
    if (!read.readFrom(in)) return WaveLibraryLoadFailed;
    for (int i = 0; i < read.count(); ++i) read.at(i)->applyReadAmplitude();
    // The pick points into the library list, whose entries clear destroys, so it is dropped first.
    if (&list == &libraryList_) libraryPick_ = nullptr;
    list.clear();
    list.takeAll(read);
    return WaveOk;
}

std::int32_t WaveModel::writeLibrary(const WaveformList& list, const std::string& path) {
    ArchiveWriter out;
    out.putInt32(3);
    out.putInt32(1);
    list.putTo(out);
    return numora::replaceFile(path, out.bytes()) ? WaveOk : WaveLibrarySaveFailed;
}

// A non-empty list counts as loaded, so an empty library is read again on each call.
std::int32_t WaveModel::ensureLibrary(bool* damaged) {
    if (damaged) *damaged = false;
    if (libraryList_.count() > 0) return WaveOk;
    return readLibrary(libraryList_, libraryPath(), damaged);
}

std::vector<std::string> WaveModel::libraryNames(int& count) {
    std::vector<std::string> names;
    count = 0;
    if (ensureLibrary(nullptr) != WaveOk && libraryList_.count() == 0) return names;
    libraryList_.sortByName();
    for (int i = 0; i < libraryList_.count(); ++i) names.push_back(libraryList_.at(i)->name());
    count = static_cast<int>(names.size());
    return names;
}

std::int32_t WaveModel::libraryPick(int index) {
    std::int32_t code = ensureLibrary(nullptr);
    if (code != WaveOk && libraryList_.count() == 0) return code;
    Waveform* w = libraryList_.at(index);
    if (!w) return WaveLibraryNotFound;
    libraryPick_ = w;
    return WaveOk;
}

// A missing library file is not damaged, so the first add starts a new library holding just this
// entry.
std::int32_t WaveModel::libraryAdd(Waveform* w, const std::string& name) {
    bool damaged = false;
    std::int32_t loaded = ensureLibrary(&damaged);
    if (damaged) return loaded;
    if (!w) return WaveOk;
    ArchiveWriter record;
    w->putTo(record);
    const std::string temp = libraryTempPath();
    if (!numora::writeNewFile(temp, record.bytes())) return WaveLibraryAddFailed;
    std::string bytes;
    // The temporary file is removed whether or not it could be read back.
    bool readBack = numora::readNoFollow(temp, maxFileBytes, bytes);
    ::remove(temp.c_str());
    if (!readBack) return WaveLibraryAddFailed;
    ArchiveReader in(bytes);
    in.setVersion(3);
    auto entry = std::make_unique<Waveform>();
    if (!entry->getFrom(in)) return WaveLibraryAddFailed;
    entry->setName(name);
    // The lookup uses the name after setName, so an entry of that name is replaced in place rather
    // than duplicated; the pick is cleared if it pointed at the entry being replaced.
    Waveform* same = libraryFind(entry->name());
    if (same) {
        if (libraryPick_ == same) libraryPick_ = nullptr;
        libraryList_.replace(libraryList_.indexOf(same), std::move(entry));
    } else {
        libraryList_.add(std::move(entry));
    }
    libraryList_.sortByName();
    // The whole sorted list is rewritten after each change. A failed write keeps the previous file
    // and returns WaveLibrarySaveFailed, while the list in memory keeps the new entry.
    return writeLibrary(libraryList_, libraryPath());
}

std::int32_t WaveModel::libraryDelete(int index) {
    ensureLibrary(nullptr);
    Waveform* w = libraryList_.at(index);
    if (!w) return WaveLibraryDeleteFailed;
    // Cleared before the removal, so the pick never points at a removed entry.
    if (libraryPick_ == w) libraryPick_ = nullptr;
    libraryList_.removeAt(index);
    return writeLibrary(libraryList_, libraryPath());
}

// Returns the first entry whose nameEquals matches, or null.
Waveform* WaveModel::libraryFind(const std::string& name) const {
    for (int i = 0; i < libraryList_.count(); ++i)
        if (libraryList_.at(i)->nameEquals(name)) return libraryList_.at(i);
    return nullptr;
}
