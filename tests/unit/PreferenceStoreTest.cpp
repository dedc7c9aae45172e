/*
 * Drives a JSON-backed key-value store, and the static layer above it, through real files in
 * temporary folders. Most store tests write through one object and then load a second one on the
 * same path, so what they compare came from the disk and not from memory. Failures are brought
 * about for real: by file and folder modes, a file size limit of zero, a plain file where a folder
 * belongs, and a SIGKILL while a writer runs. The SpUtil tests at the end use process-wide state
 * instead, and some of them expect that no earlier test has left a trace in it.
 */
#include "CacheUtils.h"
#include "PreferenceStore.h"
#include "SpUtil.h"

#include "TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <optional>
#include <string>

#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

using TestSupport::await;

// The inner block destroys the writing store before the second one is built, so nothing held by
// the first object can help the second one to pass.
TEST(PreferenceStore, EveryTypeSurvivesAReload) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("prefs.json"));
    {
        PreferenceStore store(path);
        store.load();
        ASSERT_TRUE(store.setString(QStringLiteral("text"), QStringLiteral("自动连接,ALL-auto")));
        // The getter returns an optional, and an empty optional is not equal to false. Storing
        // false therefore tells a value that was kept from a key that was lost.
        ASSERT_TRUE(store.setBool(QStringLiteral("flag"), false));
        // This number does not fit in 32 bits, where the largest value is 2'147'483'647, so
        // narrowing it anywhere on the way to the file and back would fail the comparison.
        ASSERT_TRUE(store.setInt(QStringLiteral("count"), 1'700'000'000'123));
        ASSERT_TRUE(store.setDouble(QStringLiteral("ratio"), 2.0));
        // The second element is a null string. Qt compares null and empty strings as equal, so
        // what the reload has to keep is the element itself: a list of two, not of one.
        ASSERT_TRUE(store.setStringList(QStringLiteral("list"), {QStringLiteral("a"), QString()}));
    }
    PreferenceStore store(path);
    store.load();
    EXPECT_EQ(store.getString(QStringLiteral("text")), QStringLiteral("自动连接,ALL-auto"));
    EXPECT_EQ(store.getBool(QStringLiteral("flag")), false);
    EXPECT_EQ(store.getInt(QStringLiteral("count")), 1'700'000'000'123);
    // A real with no fraction part stays a real, and never reads as an integer.
    EXPECT_EQ(store.getDouble(QStringLiteral("ratio")), 2.0);
    EXPECT_FALSE(store.getInt(QStringLiteral("ratio")).has_value());
    EXPECT_EQ(store.getStringList(QStringLiteral("list")), (QStringList{QStringLiteral("a"), QString()}));
    // Reading with another type than the one written yields nothing, not a converted value.
    EXPECT_FALSE(store.getString(QStringLiteral("count")).has_value());
    EXPECT_FALSE(store.getBool(QStringLiteral("text")).has_value());
}

namespace {

// Root reads and writes every file whatever its mode. For the life of this object the process
// is held to file modes like any user, so a mode of 000 or a read-only folder means what it
// says.
class HeldToFileModes {
public:
    // Reads the current capability sets, clears two bits in a copy and makes the copy current.
    // Only the effective set shrinks; the permitted set keeps both bits, and that is what lets the
    // destructor raise them again. Linux keeps capabilities per thread: the calling thread and
    // threads it starts meanwhile are held, threads already running are not. For an ordinary user
    // the bits are clear anyway and nothing changes.
    HeldToFileModes() {
        if (::syscall(SYS_capget, &m_header, m_saved) != 0) return;
        // Version 3 of the interface spreads 64 capability bits over two structs. The two bits
        // wanted here are numbers 1 and 2, so both sit in the first struct, and the mask that is
        // cleared is binary 110.
        __user_cap_data_struct held[2] = {m_saved[0], m_saved[1]};
        held[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        m_active = ::syscall(SYS_capset, &m_header, held) == 0;
    }
    ~HeldToFileModes() {
        if (m_active) ::syscall(SYS_capset, &m_header, m_saved);
    }

private:
    // A pid of 0 means the calling thread. Both the read and the two writes use this header, so
    // the version has to match the two-element arrays passed with it.
    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_saved[2]{};
    // True only after the reduced sets were accepted. If reading or setting them failed, the
    // destructor leaves the thread as it is and does not write back sets that may never have been
    // filled.
    bool m_active = false;
};

// Returns an empty string on success and the reason when the file cannot be opened, so that an
// ASSERT_EQ against QString() prints that reason. An existing file is emptied first, and the
// content is flushed when the local QFile is destroyed on return.
QString writeFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return file.errorString();
    file.write(content);
    return {};
}

// A file that cannot be opened gives a marker text instead of an empty array. An unreadable file
// thus never passes for an empty one, and the marker shows up in the failed comparison.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

} // namespace

// Each case puts one unusable document in place, loads it, and then writes a key. All must end
// alike: no key taken over, one new file started, and the old bytes found under another name.
TEST(PreferenceStore, AFileThatCannotBeUsedIsKeptAsideAndTheStoreStartsEmpty) {
    struct Case {
        const char* name;
        QByteArray content;
        // An empty set of permissions gives mode 000. Only the case about reading uses it; the
        // others stay readable, so that their content is what makes them unusable.
        QFile::Permissions mode;
    } cases[] = {
        {"does not parse", "{\"theme_mode\": 1,", QFile::ReadOwner | QFile::WriteOwner},
        {"cannot be read", "{\"tandem_uuid\": \"kept\"}", QFile::Permissions()},
        // Members the store never writes: one of them is enough to set the whole file aside.
        {"names an own file by a number", "{\"tandem_uuid\": \"kept\", \"current_config-2-v\": {\"file\": 5}}", QFile::ReadOwner | QFile::WriteOwner},
        {"holds an object", "{\"tandem_uuid\": \"kept\", \"token_info\": {\"id\": \"1\"}}", QFile::ReadOwner | QFile::WriteOwner},
        {"holds a list of numbers", "{\"tandem_uuid\": \"kept\", \"list\": [1, 2]}", QFile::ReadOwner | QFile::WriteOwner},
        {"holds null", "{\"tandem_uuid\": \"kept\", \"theme_mode\": null}", QFile::ReadOwner | QFile::WriteOwner},
        {"nests 90 000 levels", "{\"tandem_uuid\": \"kept\", \"list\": " + QByteArray(90'000, '[') + QByteArray(90'000, ']') + "}",
         QFile::ReadOwner | QFile::WriteOwner},
    };
    // Every case gets a folder of its own. The count of one file set aside would otherwise include
    // those of the cases before it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("prefs.json"));
        ASSERT_EQ(writeFile(path, c.content), QString());
        QFile::setPermissions(path, c.mode);

        PreferenceStore store(path);
        {
            // Only the load runs with the capabilities dropped. Setting a mode 000 file aside is
            // still possible then, because renaming a file asks for rights on its folder and not
            // on the file.
            HeldToFileModes held;
            store.load();
        }
        EXPECT_FALSE(store.contains(QStringLiteral("theme_mode")));
        // In every case but the first the content holds a well-formed tandem_uuid. Its absence
        // shows that one bad member costs the whole document, rather than being skipped while its
        // neighbours are loaded.
        EXPECT_FALSE(store.contains(QStringLiteral("tandem_uuid")));
        // The next write starts a new file and leaves the old content where it was put.
        EXPECT_TRUE(store.setInt(QStringLiteral("theme_mode"), 2));
        // The pattern leaves the suffix open, so the test does not depend on how the store chooses
        // it. Exactly one match also means that the write after the load set nothing further
        // aside.
        const QStringList aside = QDir(dir.path()).entryList({QStringLiteral("prefs.json.broken-*")}, QDir::Files | QDir::System);
        ASSERT_EQ(aside.size(), 1);
        EXPECT_EQ(readFile(dir.filePath(aside.first())), c.content);
    }
}

// Runs every kind of write against a folder that accepts none, and checks the result, the memory
// and the bytes on disk after each. The cases share one store, so each also starts from whatever
// the refused ones before it left behind.
TEST(PreferenceStore, AWriteThatDoesNotReachTheDiskChangesNothing) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("prefs.json"));
    PreferenceStore store(path);
    store.load();
    ASSERT_TRUE(store.setString(QStringLiteral("token_info"), QStringLiteral("{\"id\":\"1\"}")));
    ASSERT_TRUE(store.setInt(QStringLiteral("theme_mode"), 1));
    const QByteArray onDisk = readFile(path);

    struct Case {
        const char* name;
        std::function<bool()> write;
    } cases[] = {
        {"a new key", [&] { return store.setString(QStringLiteral("current_config-2-v"), QStringLiteral("{}")); }},
        {"a changed key", [&] { return store.setInt(QStringLiteral("theme_mode"), 0); }},
        {"a removed key", [&] { return store.remove(QStringLiteral("theme_mode")); }},
        {"clearing", [&] { return store.clear(); }},
    };
    // The execute bit has to stay: without it the folder could not be searched, and reading the
    // document for the comparisons below would fail as well.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner); // nothing can be created or removed in it
    {
        HeldToFileModes held;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            EXPECT_FALSE(c.write());
            EXPECT_FALSE(store.contains(QStringLiteral("current_config-2-v")));
            // The cases try to set this key to 0, to remove it and to clear everything. It must
            // read 1 after each, so a refused write may not leave its change in memory.
            EXPECT_EQ(store.getInt(QStringLiteral("theme_mode")), 1);
            EXPECT_EQ(store.getString(QStringLiteral("token_info")), QStringLiteral("{\"id\":\"1\"}"));
            EXPECT_EQ(readFile(path), onDisk);
        }
    }
    // QTemporaryDir deletes the folder when the test ends, and it can do so only if entries may be
    // removed again.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Sets two outcomes side by side under the same limit. Setting a key needs bytes on the disk, so
// it must be refused and leave the old document whole. Clearing everything must still succeed, and
// the proof is that the document is gone, which needs no byte written.
TEST(PreferenceStore, AFullDiskNeitherEmptiesTheFileNorKeepsAClearedSession) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("prefs.json"));
    PreferenceStore store(path);
    store.load();
    ASSERT_TRUE(store.setString(QStringLiteral("token_info"), QStringLiteral("{\"id\":\"1\"}")));
    const QByteArray onDisk = readFile(path);

    // A full disk: no byte can be written, yet a file can go.
    rlimit before{};
    ::getrlimit(RLIMIT_FSIZE, &before);
    // Writing past the limit raises SIGXFSZ, whose default action ends the process. With the
    // signal ignored the write call fails with an error instead, and the store meets it like any
    // other failed write.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit full = before;
    // Only the soft limit drops to 0. The hard limit stays where it was, so the former value can
    // be set again without privileges.
    full.rlim_cur = 0;
    ::setrlimit(RLIMIT_FSIZE, &full);
    // Results are kept in locals and checked after the limit is lifted. The limit holds for the
    // whole process, so a report that the test framework writes to a file in between would be hit
    // too.
    const bool refused = !store.setString(QStringLiteral("theme_mode"), QStringLiteral("x"));
    const QByteArray afterRefusal = readFile(path);
    const bool cleared = store.clear();
    ::setrlimit(RLIMIT_FSIZE, &before);
    // The handler returns after the limit does. The other way round, a write in between could
    // raise the signal with its default action and end the test run.
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_TRUE(refused);
    EXPECT_EQ(afterRefusal, onDisk); // not an empty file in its place
    EXPECT_TRUE(cleared);
    EXPECT_FALSE(store.contains(QStringLiteral("token_info")));
    EXPECT_FALSE(QFile::exists(path)); // the next start finds no session
}

// Each run starts a sanitizer-built writer whose every write is flushed to the disk: on a busy
// machine a run can take a second. The kills go on for a fixed share of the test's deadline
// rather than a fixed count, and enough of them must have met a write under way.
TEST(PreferenceStore, KilledWriterNeverLeavesATornFile) {
    constexpr int kMostRuns = 200, kFewestRuns = 20;
    constexpr qint64 kBudgetMs = 40'000;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("prefs.json"));
    // The round found by the latest run that saw a recorded text. The folder lies outside the loop
    // as well, so each writer goes on from what the killed one before it left.
    qint64 lastRound = 0;
    QElapsedTimer spent;
    spent.start();
    // The time budget decides between the two run counts. At 1 s a run the loop ends after about
    // 40 runs; at 3 s the budget is spent after 14, yet the loop goes on to 20; very fast runs
    // stop at 200.
    for (int run = 0; run < kMostRuns && (run < kFewestRuns || spent.elapsed() < kBudgetMs); ++run) {
        QProcess writer;
        // The second argument is the length of text that the check below expects to find whole.
        writer.start(TestSupport::binPath(QStringLiteral("quillnet-prefwriter")), {path, QStringLiteral("20000")});
        {
            const TestSupport::Waiting waiting("the writer of run " + std::to_string(run) + " to write its first round");
            // The first output shows that the writer is past its start. A kill before that would
            // hit a process that has not written yet and would prove nothing about torn files.
            ASSERT_TRUE(writer.waitForReadyRead(TestSupport::kWaitLimitMs)) << "writer did not start";
        }
        // The upper bound is excluded, so the pause is 1 to 14 ms. The random length makes the
        // kills land at different points of a round.
        QTest::qSleep(QRandomGenerator::global()->bounded(1, 15));
        ::kill(pid_t(writer.processId()), SIGKILL);
        {
            const TestSupport::Waiting waiting("the killed writer of run " + std::to_string(run) + " to end");
            // The writer must be gone before the folder is opened here, or the store would load a
            // file that another process is still replacing.
            ASSERT_TRUE(writer.waitForFinished(TestSupport::kWaitLimitMs));
        }

        PreferenceStore store(path);
        store.load();
        // A load sets a document it cannot parse aside under this name. Looking for such a file is
        // how a torn write is noticed; the missing keys alone would look like a run in which
        // nothing had been written yet.
        ASSERT_TRUE(QDir(dir.path()).entryList({QStringLiteral("prefs.json.broken-*")}).isEmpty())
            << "run " << run << " left a file that does not parse";
        // Either nothing was written yet, or a whole record from one round is there.
        if (!store.contains(QStringLiteral("text"))) continue;
        const qint64 round = store.getInt(QStringLiteral("round")).value_or(0); // killed before the first round was recorded
        const QString text = store.getString(QStringLiteral("text")).value_or(QString());
        EXPECT_EQ(text.size(), 20000);
        // The text may be one round ahead of the number, since a kill can fall after the text was
        // stored and before its round was. With a stored round of 7, a text that begins with 7 or
        // 8 is accepted.
        EXPECT_TRUE(text.startsWith(QString::number(round)) || text.startsWith(QString::number(round + 1)))
            << "text of another round than " << round;
        lastRound = round;
    }
    // Runs that found no text are skipped, and a missing round counts as 0. Without this check the
    // test could pass although no writer ever finished a round.
    EXPECT_GT(lastRound, 0);
}

namespace {

// The fill character is a single byte in UTF-8, so the length in characters is also the length in
// bytes: 300 gives 307 200 of both. Different fill letters keep one text from passing for another.
QString longText(char fill, int kib) { return QString(kib * 1024, QLatin1Char(fill)); }

} // namespace

// Cached configurations are megabytes: they live in files of their own, so the document that
// every short write replaces stays short, and they come back whole on the next load.
TEST(PreferenceStore, LongTextsLiveInTheirOwnFilesAndComeBack) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("prefs.json"));
    const QString cn = longText('c', 300) + QStringLiteral("节点");
    const QString other = longText('o', 200);
    {
        PreferenceStore store(path);
        store.load();
        ASSERT_TRUE(store.setString(QStringLiteral("current_config-1-v"), cn));
        // Awaited at once, so this write has ended before the next one is asked for. Writes that
        // overlap are the subject of a later test.
        ASSERT_TRUE(await(store.setStringLater(QStringLiteral("current_config-2-v"), other)));
        ASSERT_TRUE(store.setInt(QStringLiteral("theme_mode"), 1));
        EXPECT_LT(QFileInfo(path).size(), 1024) << "the document names the long texts, it does not hold them";
        // A long text replaced by a short one leaves no file behind.
        ASSERT_TRUE(store.setString(QStringLiteral("current_config-1-v"), longText('n', 100)));
    }
    PreferenceStore store(path);
    store.load();
    EXPECT_EQ(store.getString(QStringLiteral("current_config-1-v")), longText('n', 100));
    EXPECT_EQ(store.getString(QStringLiteral("current_config-2-v")), other);
    EXPECT_EQ(store.getInt(QStringLiteral("theme_mode")), 1);
    // Three long texts were written, two of them under the same key. Two files remain, one for
    // each key, so the replaced text took its file with it.
    EXPECT_EQ(QDir(path + QStringLiteral(".values")).entryList(QDir::Files).size(), 2);
    ASSERT_TRUE(store.remove(QStringLiteral("current_config-2-v")));
    // The file goes with the removal itself; no further load is needed to tidy it up.
    EXPECT_EQ(QDir(path + QStringLiteral(".values")).entryList(QDir::Files).size(), 1);
}

// A long text found in the document itself (put there by hand or by an older build) would be
// rewritten with every later write of any key: the load moves it out once.
TEST(PreferenceStore, ALongTextFoundInTheDocumentMovesToItsOwnFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("prefs.json"));
    const std::string huge(8 * 1024 * 1024, 'x');
    ASSERT_EQ(writeFile(path, QByteArray::fromStdString(Json{{"note", huge}, {"theme_mode", 1}}.dump())), QString());
    {
        PreferenceStore store(path);
        store.load();
        EXPECT_LT(QFileInfo(path).size(), 1024) << "the load wrote the document without the long text";
        // A short write after the move must not carry the long text back into the document, and
        // the size check after it would show that.
        ASSERT_TRUE(store.setInt(QStringLiteral("theme_mode"), 2));
        EXPECT_LT(QFileInfo(path).size(), 1024);
        EXPECT_EQ(store.getString(QStringLiteral("note"))->size(), qsizetype(huge.size()));
    }
    PreferenceStore store(path);
    store.load();
    EXPECT_EQ(store.getString(QStringLiteral("note")), QString::fromStdString(huge));
    EXPECT_EQ(store.getInt(QStringLiteral("theme_mode")), 2);
    // Still one file after two loads: the second load finds the text already moved and must not
    // make another copy.
    EXPECT_EQ(QDir(path + QStringLiteral(".values")).entryList(QDir::Files).size(), 1);
}

// A reference of the right form whose file cannot be used costs only its own key. That differs
// from a reference of the wrong form, such as a number for the file name, which sets the whole
// document aside.
TEST(PreferenceStore, AnOwnFileThatIsGoneOrNotOursLosesOnlyItsKey) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("prefs.json"));
    QDir().mkpath(path + QStringLiteral(".values"));
    // Lies one level above the folder of long texts, exactly where the name in the second
    // reference leads. The file exists and can be read, so what drops the key is that the name
    // leaves the folder.
    ASSERT_EQ(writeFile(dir.filePath(QStringLiteral("secret.txt")), "not the store's"), QString());
    ASSERT_EQ(writeFile(path + QStringLiteral(".values/left-by-a-cut-write.txt"), "orphan"), QString());
    ASSERT_EQ(writeFile(path, R"({"theme_mode": 1, "current_config-1-v": {"file": "gone.txt"},
                                  "current_config-2-v": {"file": "../secret.txt"}})"),
              QString());
    PreferenceStore store(path);
    store.load();
    EXPECT_EQ(store.getInt(QStringLiteral("theme_mode")), 1);
    EXPECT_FALSE(store.contains(QStringLiteral("current_config-1-v")));
    EXPECT_FALSE(store.contains(QStringLiteral("current_config-2-v")));
    // Only a load has run so far, so the tidying is part of loading and does not wait for the next
    // write.
    EXPECT_TRUE(QDir(path + QStringLiteral(".values")).entryList(QDir::Files).isEmpty()) << "a file nobody names is removed";
    // Refusing the reference must not turn into deleting what it points to.
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("secret.txt"))));
}

// A long write runs away from the caller; meanwhile reads serve what is on disk, and the writes
// end as if they had run one after another in the order they were asked for.
TEST(PreferenceStore, LongWritesKeepTheirOrderAndMemoryFollowsTheDisk) {
    // Each case starts a long write, asks for something else before it has ended, and compares
    // memory and disk once both are done. The clear that keeps the key is the subtle one: at the
    // call memory still holds `third`, yet `first` was asked for earlier and must be the value
    // that is kept.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("prefs.json"));
    const QString key = QStringLiteral("current_config-2-v");
    const QString first = longText('1', 400), second = longText('2', 100), third = longText('3', 300);

    struct Case {
        const char* name;
        std::function<void(PreferenceStore&)> after; // asked for after a long write of `first`
        std::optional<QString> expected;            // what memory and disk hold in the end
    } cases[] = {
        {"a later long write", [&](PreferenceStore& s) { EXPECT_TRUE(await(s.setStringLater(key, second))); }, second},
        {"a later short write", [&](PreferenceStore& s) { EXPECT_TRUE(s.setString(key, QStringLiteral("{}"))); }, QStringLiteral("{}")},
        {"a later removal", [&](PreferenceStore& s) { EXPECT_TRUE(s.remove(key)); }, std::nullopt},
        {"a later clear", [&](PreferenceStore& s) { EXPECT_TRUE(s.clear()); }, std::nullopt},
        {"a later clear that keeps the key", [&](PreferenceStore& s) { EXPECT_TRUE(s.clear({key})); }, first},
        {"nothing later", [](PreferenceStore&) {}, first},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one path, so each begins without a document. Value files left by the
        // case before are then named by nobody, and the file count at the end holds only if they
        // are gone.
        QFile::remove(path);
        PreferenceStore store(path);
        store.load();
        // The starting value is long as well, so it has a file of its own that the later writes
        // must take away.
        ASSERT_TRUE(store.setString(key, third));
        // The task is kept instead of awaited. QCoro runs a task from the call on, not from the
        // first await, so the write is already under way when the next request comes.
        QCoro::Task<bool> pending = store.setStringLater(key, first);
        EXPECT_EQ(store.getString(key), third) << "memory changes only once the write reached the disk";
        c.after(store);
        // The first write reports success even where a later one has replaced or removed its value
        // by now: true says that it was carried out in its turn, not that its text is still there.
        EXPECT_TRUE(await(std::move(pending)));
        EXPECT_EQ(store.getString(key), c.expected);
        PreferenceStore reread(path);
        reread.load();
        EXPECT_EQ(reread.getString(key), c.expected);
        // The limit of 1000 characters tells the long texts from the short one. `second` has 102
        // 400 characters and leaves one file; "{}" and a missing value leave none.
        EXPECT_EQ(QDir(path + QStringLiteral(".values")).entryList(QDir::Files).size(), c.expected && c.expected->size() > 1000 ? 1 : 0)
            << "replaced files are removed";
    }
}

// Keeps one value of each storage form, a number in the document and a long text in its own file.
// It also names a key that does not exist, which must neither fail the clear nor come into being.
TEST(PreferenceStore, AClearKeepsTheKeysItIsToldToAndNothingElse) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("prefs.json"));
    const QString longKept = longText('k', 300);
    {
        PreferenceStore store(path);
        store.load();
        ASSERT_TRUE(store.setInt(QStringLiteral("theme_mode"), 1));
        ASSERT_TRUE(store.setString(QStringLiteral("kept_long"), longKept));
        ASSERT_TRUE(store.setString(QStringLiteral("token_info"), QStringLiteral("{}")));
        ASSERT_TRUE(store.setString(QStringLiteral("current_config-2-v"), longText('c', 300)));
        ASSERT_TRUE(store.clear({QStringLiteral("theme_mode"), QStringLiteral("kept_long"), QStringLiteral("absent")}));
    }
    PreferenceStore store(path);
    store.load();
    EXPECT_EQ(store.getInt(QStringLiteral("theme_mode")), 1);
    EXPECT_EQ(store.getString(QStringLiteral("kept_long")), longKept);
    EXPECT_FALSE(store.contains(QStringLiteral("token_info")));
    EXPECT_FALSE(store.contains(QStringLiteral("current_config-2-v")));
    EXPECT_FALSE(store.contains(QStringLiteral("absent")));
    EXPECT_EQ(QDir(path + QStringLiteral(".values")).entryList(QDir::Files).size(), 1) << "the dropped long text's file went";
}

// Tries both ways of writing a long text, deferred and direct. The old value is short and sits in
// the document, so a reference written too early would show in the byte comparison.
TEST(PreferenceStore, ALongWriteThatDoesNotReachTheDiskChangesNothing) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("prefs.json"));
    PreferenceStore store(path);
    store.load();
    ASSERT_TRUE(store.setString(QStringLiteral("current_config-1-v"), QStringLiteral("{\"old\":1}")));
    const QByteArray onDisk = readFile(path);
    // A file where the folder of long texts belongs: nothing can be written there, root or not.
    ASSERT_EQ(writeFile(path + QStringLiteral(".values"), "in the way"), QString());
    EXPECT_FALSE(await(store.setStringLater(QStringLiteral("current_config-1-v"), longText('x', 200))));
    EXPECT_FALSE(store.setString(QStringLiteral("current_config-1-v"), longText('y', 200)));
    EXPECT_EQ(store.getString(QStringLiteral("current_config-1-v")), QStringLiteral("{\"old\":1}"));
    EXPECT_EQ(readFile(path), onDisk);
}

TEST(SpUtil, DefaultsOfAFreshStore) {
    // Awaited so that the reads below meet a loaded store that lacks the keys. The next test
    // covers the other way to a default, a read with nothing loaded.
    await(SpUtil::getInstance());
    EXPECT_EQ(CacheUtils::loadSelectedRegion(), QStringLiteral("cn"));
    EXPECT_TRUE(CacheUtils::loadIsFirstSelectedRegion());
    EXPECT_EQ(CacheUtils::getCurrentProxyNodeName(), QStringLiteral("ALL-auto"));
    EXPECT_EQ(CacheUtils::getCurrentProxyShowName(), QStringLiteral("自动连接,ALL-auto"));
    EXPECT_EQ(CacheUtils::getCurrentConfig(true), QString());
    EXPECT_EQ(SpUtil::getData<int>(QStringLiteral("userConsentAccepted"), 0), 0);
    // A missing map reads as an empty object, not as JSON null, so callers can look up members
    // without a check first.
    EXPECT_EQ(await(SpUtil::getMap(QStringLiteral("token_info"))), Json::object());
}

TEST(SpUtil, ReadsBeforeLoadingYieldDefaults) {
    EXPECT_FALSE(SpUtil::isLoaded());
    EXPECT_EQ(SpUtil::getData<QString>(QStringLiteral("selected_region"), QStringLiteral("cn")), QStringLiteral("cn"));
    SpUtil::clear(); // a no-op, not a crash
}

// No getInstance call comes first, so an awaited setData has to work by itself, and the plain
// getters must see its value right after it.
TEST(SpUtil, SetDataDispatchesOnTheValueTypeAndRefusesMaps) {
    EXPECT_TRUE(await(SpUtil::setData(QStringLiteral("s"), QStringLiteral("x"))));
    EXPECT_TRUE(await(SpUtil::setData(QStringLiteral("b"), true)));
    EXPECT_TRUE(await(SpUtil::setData(QStringLiteral("i"), 7)));
    EXPECT_TRUE(await(SpUtil::setData(QStringLiteral("d"), 0.5)));
    EXPECT_TRUE(await(SpUtil::setData(QStringLiteral("l"), QStringList{QStringLiteral("a")})));
    // A map is turned down with false and leaves no key behind, as the last check shows. Maps have
    // a function of their own, setMapData.
    EXPECT_FALSE(await(SpUtil::setData(QStringLiteral("m"), QVariantMap{{QStringLiteral("k"), 1}})));

    EXPECT_EQ(SpUtil::getDynamic(QStringLiteral("s")), QVariant(QStringLiteral("x")));
    EXPECT_EQ(SpUtil::getData<bool>(QStringLiteral("b")), true);
    EXPECT_EQ(SpUtil::getData<int>(QStringLiteral("i")), 7);
    EXPECT_EQ(SpUtil::getData<double>(QStringLiteral("d")), 0.5);
    EXPECT_EQ(SpUtil::getData<QStringList>(QStringLiteral("l")), QStringList{QStringLiteral("a")});
    EXPECT_FALSE(SpUtil::getDynamic(QStringLiteral("m")).isValid());
}

TEST(SpUtil, RegionAndConfigAccessors) {
    await(CacheUtils::saveSelectedRegion(QStringLiteral("OTHER")));
    EXPECT_EQ(CacheUtils::loadSelectedRegion(), QStringLiteral("OTHER"));
    EXPECT_FALSE(CacheUtils::loadIsFirstSelectedRegion());

    EXPECT_EQ(CacheUtils::configKey(true), QStringLiteral("current_config-1-v"));
    EXPECT_EQ(CacheUtils::configKey(false), QStringLiteral("current_config-2-v"));
    // Both texts are saved before either is read. If the two regions shared a key, the second save
    // would overwrite the first and the first read would fail.
    await(CacheUtils::setCurrentConfig(true, QStringLiteral("{\"cn\":1}")));
    await(CacheUtils::setCurrentConfig(false, QStringLiteral("{\"other\":2}")));
    EXPECT_EQ(CacheUtils::getCurrentConfig(true), QStringLiteral("{\"cn\":1}"));
    EXPECT_EQ(CacheUtils::getCurrentConfig(false), QStringLiteral("{\"other\":2}"));
}

TEST(SpUtil, MapValuesAndClear) {
    Json map = {{"token", "t"}, {"device_count", 2}};
    EXPECT_TRUE(await(SpUtil::setMapData(QStringLiteral("token_info"), map)));
    EXPECT_EQ(await(SpUtil::getMap(QStringLiteral("token_info"))), map);

    // Storing this text succeeds because it is an ordinary string. The parse happens in getMap, so
    // the error appears only there, as an exception that comes out of the await.
    await(SpUtil::setData(QStringLiteral("token_info"), QStringLiteral("not json")));
    EXPECT_ANY_THROW(await(SpUtil::getMap(QStringLiteral("token_info"))));

    await(SpUtil::setData(QStringLiteral("theme_mode"), 1));
    SpUtil::clear();
    // The default passed here is 2 and the stored value was 1, so reading 2 proves that the key is
    // gone and not merely unchanged.
    EXPECT_EQ(SpUtil::getData<int>(QStringLiteral("theme_mode"), 2), 2);
    // The cleared store is what a later run reads.
    PreferenceStore reread(SpUtil::storePath());
    reread.load();
    EXPECT_FALSE(reread.contains(QStringLiteral("theme_mode")));
}
