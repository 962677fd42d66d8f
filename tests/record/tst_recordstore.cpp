// The recording store on real SQLite files: what a session records comes back whole, with
// its context; files of another schema version or another program are refused and left
// untouched; a locked database keeps rows up to the queue's bound and counts the rest;
// a recording whose writer was killed still opens; CSV and workbook exports.

#include <QCryptographicHash>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <csignal>
#include <thread>
#include <tuple>

#include "protocol/ReadDecode.h"
#include "record/RecordExport.h"
#include "record/RecordReader.h"
#include "record/RecordWriter.h"
#include "record/StoreDb.h"
#include "rules/Thresholds.h"
#include "support/RecordRig.h"
#include "support/TestMain.h"
#include "support/XlsxReader.h"

using namespace zmx;
using namespace zmx::test;

namespace {

QByteArray fileHash(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Runs SQL on a file through a connection of the test's own.
void rawSql(const QString& path, const QStringList& statements) {
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery q(db);
        for (const QString& s : statements) QVERIFY2(q.exec(s), qPrintable(q.lastError().text()));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("raw"));
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

std::vector<std::string> csvSplit(const QString& line) {
    std::vector<std::string> out;
    for (const QString& f : line.split(QLatin1Char(','))) out.push_back(f.toStdString());
    return out;
}

}  // namespace

class TestRecordStore : public QObject {
    Q_OBJECT
private slots:
    void roundTripOfReadsAndContext();
    void manyRecordingsInOneFile();
    void recordingsWrittenAtOnceKeepTheirOwnReads();
    void writersStartingAtOnceOnANewFileAllRecord();
    void readsUnlikeTheirReplyComeBackExact();
    void isoTimesFollowTheCalendar();
    void refusesOtherSchemasUntouched_data();
    void refusesOtherSchemasUntouched();
    void badTargetsNameThePath();
    void postgresUrlsAsLibpqTakesThem_data();
    void postgresUrlsAsLibpqTakesThem();
    void recordingEndsAreStored_data();
    void recordingEndsAreStored();
    void recordingIdsStopBeforeReadIdsOverflow_data();
    void recordingIdsStopBeforeReadIdsOverflow();
    void lockedDatabaseKeepsRowsUpToTheBound();
    void recordingOfAKilledWriterOpens();
    void csvHasOneRowPerBoardPass();
    void mergerGathersPartialReads();
    void workbookHoldsTheSamples();
    void workbookContinuesOnFurtherSheets();
    void failedExportLeavesTheTargetAsItWas_data();
    void failedExportLeavesTheTargetAsItWas();

private:
    QTemporaryDir tmp_;
    QString path(const char* name) const { return tmp_.filePath(QString::fromLatin1(name)); }
};

void TestRecordStore::roundTripOfReadsAndContext() {
    StackRig rig(3);
    QVERIFY(rig.ok);
    const QString file = path("roundtrip.sqlite");
    std::string error;
    const RecordingContext want = rig.context("bench A");
    auto writer = RecordWriter::open(file.toStdString(), want, &error);
    QVERIFY2(writer, error.c_str());
    rig.session->addListener(writer.get());
    rig.passes(2);
    rig.session->state().cfgImage[0][1] = "01";
    rig.session->writeConfig(0, true);
    rig.session->removeListener(writer.get());
    const WriterStatus st = writer->close();
    QCOMPARE(st.rowsDropped, 0);
    QCOMPARE(st.rowsQueued, 0);
    QCOMPARE(st.rowsWritten, int64_t(rig.log.reads.size() + rig.log.writes.size()));
    QVERIFY(st.lastError.empty());

    auto reader = RecordReader::open(file.toStdString(), &error);
    QVERIFY2(reader, error.c_str());
    const auto list = reader->list();
    QCOMPARE(list.size(), std::size_t{1});
    QCOMPARE(reader->latestId(), std::optional<int64_t>(list[0].id));
    QCOMPARE(list[0].label, std::string("bench A"));
    QCOMPARE(list[0].boards, 3);
    QVERIFY(!list[0].host.empty());
    QCOMPARE(list[0].rows, int64_t(rig.log.reads.size()));
    QCOMPARE(list[0].endUtcMs, rig.log.writes.back().utcMs);

    const auto ctx = reader->context(list[0].id);
    QVERIFY(ctx);
    QCOMPARE(ctx->controllerId, want.controllerId);
    QCOMPARE(ctx->link, std::string("sim"));
    QCOMPARE(ctx->programVersion, std::string(ZMX_VERSION));
    QCOMPARE(ctx->boards.size(), std::size_t{3});
    for (int s = 0; s < 3; ++s) {
        QCOMPARE(ctx->boards[s].address, want.boards[s].address);
        QCOMPARE(ctx->boards[s].configWritten, want.boards[s].configWritten);
        QCOMPARE(ctx->boards[s].configReadBack, want.boards[s].configReadBack);
        QCOMPARE(ctx->boards[s].vuvCode, 0x7F);
        QCOMPARE(ctx->boards[s].vovCode, 0xC7);
        QCOMPARE(ctx->boards[s].cdc, 1);
    }

    const auto reads = reader->reads(list[0].id, 0, 1000);
    QCOMPARE(reads.size(), rig.log.reads.size());
    for (std::size_t i = 0; i < reads.size(); ++i) {
        compareStored(reads[i].read, rig.log.reads[i]);
        if (QTest::currentTestFailed()) QFAIL(qPrintable(QStringLiteral("read %1 differs").arg(i)));
        if (i) QVERIFY(reads[i].rowId > reads[i - 1].rowId);
    }
    // Paging as replay --follow does it: after a row id, at most limit rows.
    const auto page = reader->reads(list[0].id, reads[4].rowId, 3);
    QCOMPARE(page.size(), std::size_t{3});
    QCOMPARE(page[0].rowId, reads[5].rowId);

    const auto writes = reader->configWrites(list[0].id);
    QCOMPARE(writes.size(), rig.log.writes.size());
    QCOMPARE(writes.back().write.bytes, rig.log.writes.back().bytes);
    QCOMPARE(writes.back().write.request, rig.log.writes.back().request);
    QCOMPARE(writes.back().write.broadcast, rig.log.writes.back().broadcast);
}

void TestRecordStore::manyRecordingsInOneFile() {
    const QString file = path("many.sqlite");
    std::string error;
    std::vector<int64_t> ids;
    for (int run = 0; run < 2; ++run) {
        RecordingContext c;
        c.label = "run " + std::to_string(run);
        auto w = RecordWriter::open(file.toStdString(), c, &error);
        QVERIFY2(w, error.c_str());
        for (int i = 0; i < 5 + run; ++i) w->onRead(syntheticRead(1000 + i));
        ids.push_back(w->recordingId());
        w->close();
    }
    auto reader = RecordReader::open(file.toStdString(), &error);
    QVERIFY(reader);
    QCOMPARE(reader->list().size(), std::size_t{2});
    QCOMPARE(*reader->latestId(), ids[1]);
    QCOMPARE(reader->reads(ids[0], 0, 100).size(), std::size_t{5});
    QCOMPARE(reader->reads(ids[1], 0, 100).size(), std::size_t{6});
    QCOMPARE(reader->info(ids[1])->label, std::string("run 1"));
    QVERIFY(!reader->context(ids[1] + 10));
    QVERIFY(reader->lastError().find("no recording") != std::string::npos);
}

void TestRecordStore::recordingsWrittenAtOnceKeepTheirOwnReads() {
    // Two benches on one file, their reads interleaved in it.
    const QString file = path("together.sqlite");
    std::string error;
    auto a = RecordWriter::open(file.toStdString(), {}, &error);
    QVERIFY2(a, error.c_str());
    auto b = RecordWriter::open(file.toStdString(), {}, &error);
    QVERIFY2(b, error.c_str());
    for (int i = 0; i < 30; ++i) {
        a->onRead(syntheticRead(1000 + i, 0));
        b->onRead(syntheticRead(5000 + i, 1));
        if (i % 7 == 0) {
            QVERIFY(a->flush(5000));
            QVERIFY(b->flush(5000));
        }
    }
    QCOMPARE(a->close().rowsWritten, 30);
    QCOMPARE(b->close().rowsWritten, 30);
    auto reader = RecordReader::open(file.toStdString(), &error);
    QVERIFY(reader);
    for (const auto& [id, first, slot] : {std::tuple{a->recordingId(), 1000, 0}, {b->recordingId(), 5000, 1}}) {
        const auto reads = reader->reads(id, 0, 1000);
        QCOMPARE(reads.size(), std::size_t{30});
        for (int i = 0; i < 30; ++i) {
            QCOMPARE(reads[i].read.utcMs, int64_t(first + i));
            QCOMPARE(reads[i].read.slot, slot);
        }
        // Paging resumes after the last row seen and never strays into the other recording.
        const auto tail = reader->readValues(id, reads[27].rowId, 1000);
        QCOMPARE(tail.size(), std::size_t{2});
        QCOMPARE(tail[1].read.utcMs, int64_t(first + 29));
        QVERIFY(reader->readValues(id, reads[29].rowId, 1000).empty());
    }
}

void TestRecordStore::writersStartingAtOnceOnANewFileAllRecord() {
    // Benches started together on a file that does not exist yet: one of them makes the schema,
    // none is refused. Several rounds, as the creators meet at a different moment each time.
    constexpr int kWriters = 6;
    for (int round = 0; round < 8; ++round) {
        const std::string file = path("race").toStdString() + std::to_string(round) + ".sqlite";
        std::array<std::string, kWriters> errors;
        std::array<int64_t, kWriters> ids{};
        std::atomic<int> ready{0};
        std::vector<std::thread> benches;
        for (int k = 0; k < kWriters; ++k)
            benches.emplace_back([&, k] {
                ++ready;
                while (ready < kWriters) std::this_thread::yield();
                auto w = RecordWriter::open(file, {}, &errors[k]);
                if (!w) return;
                w->onRead(syntheticRead(100 + k, k));
                ids[k] = w->close().recordingId;
            });
        for (std::thread& t : benches) t.join();
        for (int k = 0; k < kWriters; ++k) QVERIFY2(ids[k] > 0, errors[k].c_str());
        std::string error;
        auto reader = RecordReader::open(file, &error);
        QVERIFY2(reader, error.c_str());
        QCOMPARE(reader->list().size(), std::size_t{kWriters});
    }
}

void TestRecordStore::readsUnlikeTheirReplyComeBackExact() {
    std::vector<BoardRead> reads;
    // A junk reply: the data bytes the session kept are not what the reply's characters
    // give, and the volts of the cells are not those of their codes.
    BoardRead junk = syntheticRead(1, 2);
    junk.kind = ReadKind::Cells;
    junk.command = "RDCVB";
    junk.request = "MSxT82T4ET08T..X";
    junk.reply = "8249ZZ\r\n";
    junk.data = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC};
    junk.rxPec = 0x99;
    junk.calcPec = 0x42;
    junk.pecMatch = false;
    junk.firstCell = 5;
    junk.cellCount = 4;
    for (int i = 0; i < 12; ++i) {
        junk.cellCodes[i] = 0x100 * i + 7;
        junk.cellVolts[i] = 1.25f + 0.001f * static_cast<float>(i);
        junk.cellStatus[i] = static_cast<int16_t>(7 - i % 8);
    }
    junk.lampState = 2;
    junk.roundTripUs = 123456;
    reads.push_back(junk);
    // Replies that hold their data bytes, each kind once; every status code 0..7.
    BoardRead flags = syntheticRead(2, 0);
    flags.request = "MSxT80T49T0CTE4RRRRX";
    flags.reply = "80490CE4A1B2C37E";
    flags.data = {0xA1, 0xB2, 0xC3};
    flags.flags = {0xA1, 0xB2, 0xC3};
    flags.rxPec = 0x7E;
    for (int i = 0; i < 12; ++i) flags.cellStatus[i] = static_cast<int16_t>(i % 8);
    flags.flags = {};  // the copies below are not flag reads
    BoardRead temps = flags;
    temps.utcMs = 3;
    temps.kind = ReadKind::Temps;
    temps.command = "RDTMP";
    temps.reply = "80490EEAE2B5612B0701";
    temps.data = {0xE2, 0xB5, 0x61, 0x2B, 0x07};
    temps.tempCodes = {0x5E2, 0x61B, 0x2B2};
    for (int k = 0; k < 3; ++k) temps.tempVolts[k] = codeToVolts(temps.tempCodes[k]);
    temps.thermalBit = 1;
    BoardRead config = flags;
    config.utcMs = 4;
    config.kind = ReadKind::Config;
    config.command = "RDCFG";
    config.reply = "80490244E1000000007FC7AA";
    config.data = {0xE1, 0, 0, 0, 0x7F, 0xC7};
    config.config = {0xE1, 0, 0, 0, 0x7F, 0xC7};
    flags.flags = {0xA1, 0xB2, 0xC3};
    reads.insert(reads.end(), {flags, temps, config});

    const QString file = path("exact.sqlite");
    std::string error;
    auto writer = RecordWriter::open(file.toStdString(), {}, &error);
    QVERIFY2(writer, error.c_str());
    for (const BoardRead& r : reads) writer->onRead(r);
    const int64_t id = writer->recordingId();
    writer->close();

    auto reader = RecordReader::open(file.toStdString(), &error);
    QVERIFY(reader);
    const auto got = reader->reads(id, 0, 100);
    const auto values = reader->readValues(id, 0, 100);
    QCOMPARE(got.size(), reads.size());
    QCOMPARE(values.size(), reads.size());
    for (std::size_t i = 0; i < reads.size(); ++i) {
        compareStored(got[i].read, reads[i]);
        // The export's lighter rows carry the same values.
        const BoardRead& v = values[i].read;
        QCOMPARE(values[i].rowId, got[i].rowId);
        QCOMPARE(v.utcMs, reads[i].utcMs);
        QCOMPARE(v.cellStatus, reads[i].cellStatus);
        QCOMPARE(v.pecMatch, reads[i].pecMatch);
        for (int c = 4; c < 8; ++c) QCOMPARE(v.cellVolts[c], i == 0 ? reads[i].cellVolts[c] : 0.0f);
        QCOMPARE(v.flags, reads[i].flags);
        QCOMPARE(v.tempVolts, reads[i].tempVolts);
        QCOMPARE(v.thermalBit, reads[i].thermalBit);
        QCOMPARE(v.config, reads[i].config);
    }
    // A query sees the values under their own names.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("view"));
    db.setDatabaseName(file);
    QVERIFY(db.open());
    {
        QSqlQuery q(db);
        QVERIFY2(
            q.exec(QStringLiteral("SELECT c5, c1, s1, s8, thermal, flg1, cfg4, request FROM read_values ORDER BY id")),
            qPrintable(q.lastError().text()));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), junk.cellCodes[4]);
        QVERIFY(q.value(1).isNull());  // cell 1 not carried by that read
        QCOMPARE(q.value(2).toInt(), 7);
        QCOMPARE(q.value(3).toInt(), 0);
        QCOMPARE(q.value(7).toString().toStdString(), junk.request);
        QVERIFY(q.next());
        QCOMPARE(q.value(5).toInt(), 0xB2);
        QCOMPARE(q.value(3).toInt(), 7);
        QVERIFY(q.next());
        QCOMPARE(q.value(4).toInt(), 1);
        QVERIFY(q.next());
        QCOMPARE(q.value(6).toInt(), 0x7F);
    }
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("view"));
}

void TestRecordStore::isoTimesFollowTheCalendar() {
    for (const int64_t ms : {int64_t(0), int64_t(-1), int64_t(951782400000) /* 2000-02-29 */,
                             int64_t(1709251199999) /* end of 2024-02-29 */, int64_t(4107542400123) /* 2100-03-01 */,
                             int64_t(1767225599999), int64_t(253402300799999) /* 9999-12-31 */}) {
        const QString want =
            QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"));
        QCOMPARE(QString::fromStdString(isoUtc(ms)), want);
    }
}

void TestRecordStore::refusesOtherSchemasUntouched_data() {
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<QString>("words");
    QTest::newRow("newer") << QStringList{"CREATE TABLE schema_version (version INTEGER)",
                                          "INSERT INTO schema_version VALUES (2)", "CREATE TABLE reads (x INTEGER)"}
                           << "version 2";
    QTest::newRow("older") << QStringList{"CREATE TABLE schema_version (version INTEGER)",
                                          "INSERT INTO schema_version VALUES (0)"}
                           << "older program";
    QTest::newRow("foreign") << QStringList{"CREATE TABLE invoices (id INTEGER)", "INSERT INTO invoices VALUES (7)"}
                             << "another program";
    QTest::newRow("incomplete") << QStringList{"CREATE TABLE schema_version (version INTEGER)",
                                               "INSERT INTO schema_version VALUES (1)",
                                               "CREATE TABLE recordings (id INTEGER PRIMARY KEY)"}
                                << "tables missing: recording_boards, requests, reads, config_writes";
}

void TestRecordStore::refusesOtherSchemasUntouched() {
    QFETCH(QStringList, setup);
    QFETCH(QString, words);
    const QString file = path(QTest::currentDataTag()) + QStringLiteral(".sqlite");
    rawSql(file, setup);
    const QByteArray before = fileHash(file);
    std::string error;
    QVERIFY(!RecordWriter::open(file.toStdString(), {}, &error));
    QVERIFY2(QString::fromStdString(error).contains(words), error.c_str());
    QVERIFY2(QString::fromStdString(error).contains(file), error.c_str());
    error.clear();
    QVERIFY(!RecordReader::open(file.toStdString(), &error));
    QVERIFY2(QString::fromStdString(error).contains(words), error.c_str());
    QCOMPARE(fileHash(file), before);
    QVERIFY(!QFile::exists(file + QStringLiteral("-wal")) || QFileInfo(file + QStringLiteral("-wal")).size() == 0);
}

void TestRecordStore::badTargetsNameThePath() {
    std::string error;
    const std::string missingDir = path("no/such/folder/r.sqlite").toStdString();
    QVERIFY(!RecordWriter::open(missingDir, {}, &error));
    QVERIFY2(error.find(missingDir) != std::string::npos && error.find("does not exist") != std::string::npos,
             error.c_str());

    const std::string absent = path("absent.sqlite").toStdString();
    QVERIFY(!RecordReader::open(absent, &error));
    QVERIFY2(error.find(absent) != std::string::npos, error.c_str());
    QVERIFY(!QFile::exists(QString::fromStdString(absent)));  // reading never creates a file

    const QString junk = path("notes.txt");
    QFile f(junk);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(4096, 'x'));
    f.close();
    const QByteArray before = fileHash(junk);
    QVERIFY(!RecordWriter::open(junk.toStdString(), {}, &error));
    QVERIFY2(error.find(junk.toStdString()) != std::string::npos, error.c_str());
    QVERIFY(!RecordReader::open(junk.toStdString(), &error));
    QCOMPARE(fileHash(junk), before);

    QVERIFY(!RecordWriter::open("postgresql://[bad", {}, &error));
    QVERIFY2(error.find("URL") != std::string::npos, error.c_str());
}

void TestRecordStore::postgresUrlsAsLibpqTakesThem_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("options");
    QTest::addColumn<QString>("refusal");  // words of the error; empty: accepted
    QTest::newRow("port in the authority") << "postgresql://u:secret@db.lan:5433/rec"
                                           << "db.lan" << 5433 << "rec"
                                           << ""
                                           << "";
    QTest::newRow("socket and port as parameters") << "postgresql://u@/rec?host=/run/pg&port=5433"
                                                   << "/run/pg" << 5433 << "rec"
                                                   << ""
                                                   << "";
    QTest::newRow("database and password as parameters") << "postgresql:///?dbname=rec&password=secret&user=u"
                                                         << "" << -1 << "rec"
                                                         << ""
                                                         << "";
    QTest::newRow("ssl mode passed on") << "postgres://u@h/rec?sslmode=require&application_name=bench%202"
                                        << "h" << -1 << "rec"
                                        << "sslmode='require' application_name='bench 2'"
                                        << "";
    QTest::newRow("bad port parameter") << "postgresql://u:secret@/rec?port=99999"
                                        << "" << 0 << ""
                                        << ""
                                        << "port '99999'";
    QTest::newRow("unknown parameter") << "postgresql://u:secret@h/rec?colour=red"
                                       << "" << 0 << ""
                                       << ""
                                       << "unknown parameter 'colour'";
    QTest::newRow("bad port keeps the password hidden") << "postgresql://u:secret@h:99999/rec"
                                                        << "" << 0 << ""
                                                        << ""
                                                        << "not a valid PostgreSQL URL";
    QTest::newRow("a slash in the password") << "postgresql://u:se/cret@h:x/rec"
                                             << "" << 0 << ""
                                             << ""
                                             << "not a valid PostgreSQL URL";
}

void TestRecordStore::postgresUrlsAsLibpqTakesThem() {
    QFETCH(QString, url);
    QFETCH(QString, host);
    QFETCH(int, port);
    QFETCH(QString, database);
    QFETCH(QString, options);
    QFETCH(QString, refusal);
    store::Target t;
    std::string error;
    const bool ok = store::parseTarget(url.toStdString(), &t, &error);
    QVERIFY2(ok == refusal.isEmpty(), error.c_str());
    if (!ok) {
        QVERIFY2(QString::fromStdString(error).contains(refusal), error.c_str());
        QVERIFY2(error.find("secret") == std::string::npos && error.find("cret") == std::string::npos, error.c_str());
        return;
    }
    QCOMPARE(t.host, host);
    QCOMPARE(t.port, port);
    QCOMPARE(t.database, database);
    QCOMPARE(t.options, options);
    QVERIFY2(!t.shown.contains(QLatin1String("secret")), qPrintable(t.shown));
}

void TestRecordStore::recordingEndsAreStored_data() {
    // how: the end close() is given. DatabaseLost: the file stays locked past the close's
    // deadline, then answers in time for the end. Unknown: the end columns are taken away
    // afterwards, as in a database of a program that did not store ends.
    QTest::addColumn<int>("how");
    QTest::addColumn<int>("dropped");
    QTest::newRow("finished") << int(RecordingEnd::Finished) << 0;
    QTest::newRow("controller lost") << int(RecordingEnd::ControllerLost) << 0;
    QTest::newRow("database lost") << int(RecordingEnd::DatabaseLost) << 7;
    QTest::newRow("earlier program") << int(RecordingEnd::Unknown) << 0;
}

void TestRecordStore::recordingEndsAreStored() {
    QFETCH(int, how);
    QFETCH(int, dropped);
    const RecordingEnd want = static_cast<RecordingEnd>(how);
    const std::string file = (path(QTest::currentDataTag()) + QStringLiteral(".sqlite")).toStdString();
    std::string error;
    WriterOptions opt;
    opt.retryMs = 50;
    opt.batchMs = 20;
    auto writer = RecordWriter::open(file, {}, &error, opt);
    QVERIFY2(writer, error.c_str());
    const int64_t id = writer->recordingId();
    for (int i = 0; i < 5; ++i) writer->onRead(syntheticRead(1000 + i));
    QVERIFY(writer->flush(10000));
    auto reader = RecordReader::open(file, &error);
    QVERIFY2(reader, error.c_str());
    QCOMPARE(reader->info(id)->end, RecordingEnd::Open);  // its writer is at work

    WriterStatus st;
    if (want == RecordingEnd::DatabaseLost) {
        QSqlDatabase lock = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("lock"));
        lock.setDatabaseName(QString::fromStdString(file));
        QVERIFY(lock.open());
        QSqlQuery q(lock);
        QVERIFY(q.exec(QStringLiteral("BEGIN IMMEDIATE")));
        for (int i = 0; i < dropped; ++i) writer->onRead(syntheticRead(2000 + i));
        std::thread closer([&] { st = writer->close(300); });
        // The queued rows are given up at the deadline; the end is stored once the file answers.
        QTRY_COMPARE_WITH_TIMEOUT(writer->status().rowsDropped, int64_t(dropped), 15000);
        QVERIFY(q.exec(QStringLiteral("ROLLBACK")));
        closer.join();
        q = QSqlQuery();
        lock.close();
        lock = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("lock"));
    } else {
        st = writer->close(10000, want == RecordingEnd::Unknown ? RecordingEnd::Finished : want);
    }
    QVERIFY(st.endStored);
    QCOMPARE(st.end, want == RecordingEnd::Unknown ? RecordingEnd::Finished : want);
    QCOMPARE(st.rowsDropped, int64_t(dropped));
    if (want == RecordingEnd::Unknown) {
        reader.reset();
        rawSql(QString::fromStdString(file), {QStringLiteral("ALTER TABLE recordings DROP COLUMN end_reason"),
                                              QStringLiteral("ALTER TABLE recordings DROP COLUMN rows_dropped")});
        const QByteArray before = fileHash(QString::fromStdString(file));
        reader = RecordReader::open(file, &error);
        QVERIFY2(reader, error.c_str());
        QCOMPARE(reader->info(id)->end, RecordingEnd::Unknown);
        QCOMPARE(fileHash(QString::fromStdString(file)), before);  // reading never adds the columns
        // The next writer adds them; the earlier recording keeps an unknown end.
        auto next = RecordWriter::open(file, {}, &error);
        QVERIFY2(next, error.c_str());
        QCOMPARE(next->close().end, RecordingEnd::Finished);
        reader = RecordReader::open(file, &error);
        QCOMPARE(reader->info(next->recordingId())->end, RecordingEnd::Finished);
    }
    const auto info = reader->info(id);
    QVERIFY2(info, reader->lastError().c_str());
    QCOMPARE(info->end, want);
    QCOMPARE(info->rowsDropped, int64_t(dropped));
    QCOMPARE(info->rows, int64_t(5));
}

void TestRecordStore::recordingIdsStopBeforeReadIdsOverflow_data() {
    // The recording id already in the file; the writer's is the next one.
    QTest::addColumn<qint64>("existing");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("the last id") << qint64(store::kMaxRecordingId - 1) << true;
    QTest::newRow("past the last") << qint64(store::kMaxRecordingId) << false;
    QTest::newRow("far past it") << qint64(int64_t{1} << 40) << false;
}

void TestRecordStore::recordingIdsStopBeforeReadIdsOverflow() {
    QFETCH(qint64, existing);
    QFETCH(bool, accepted);
    const QString file = path(QTest::currentDataTag()) + QStringLiteral(".sqlite");
    std::string error;
    auto first = RecordWriter::open(file.toStdString(), {}, &error);
    QVERIFY2(first, error.c_str());
    for (int i = 0; i < 3; ++i) first->onRead(syntheticRead(100 + i));
    first->close();
    rawSql(file, {QStringLiteral("INSERT INTO recordings (id, start_utc_ms) VALUES (%1, 0)").arg(existing)});
    auto writer = RecordWriter::open(file.toStdString(), {}, &error);
    QCOMPARE(bool(writer), accepted);
    if (writer) {
        QCOMPARE(writer->recordingId(), existing + 1);
        for (int i = 0; i < 4; ++i) writer->onRead(syntheticRead(500 + i));
        QCOMPARE(writer->close().rowsWritten, 4);
    } else {
        QVERIFY2(error.find("beyond the largest") != std::string::npos, error.c_str());
    }
    auto reader = RecordReader::open(file.toStdString(), &error);
    QVERIFY2(reader, error.c_str());
    QCOMPARE(reader->list().size(), std::size_t(accepted ? 3 : 2));
    QCOMPARE(reader->reads(first->recordingId(), 0, 100).size(), std::size_t{3});
    QCOMPARE(reader->reads(existing + 1, 0, 100).size(), std::size_t(accepted ? 4 : 0));
    QVERIFY(reader->reads(existing, 0, 100).empty());
    QVERIFY2(reader->lastError().empty(), reader->lastError().c_str());
}

void TestRecordStore::lockedDatabaseKeepsRowsUpToTheBound() {
    const QString file = path("locked.sqlite");
    std::string error;
    WriterOptions opt;
    opt.queueBound = 50;
    opt.retryMs = 50;
    opt.batchMs = 20;
    auto writer = RecordWriter::open(file.toStdString(), {}, &error, opt);
    QVERIFY2(writer, error.c_str());

    // Another process holding the write lock looks like this to the writer.
    QSqlDatabase lock = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("lock"));
    lock.setDatabaseName(file);
    QVERIFY(lock.open());
    QSqlQuery q(lock);
    QVERIFY(q.exec(QStringLiteral("BEGIN IMMEDIATE")));

    for (int i = 0; i < 80; ++i) writer->onRead(syntheticRead(5000 + i));
    QTRY_VERIFY_WITH_TIMEOUT(!writer->status().answering, 15000);
    WriterStatus st = writer->status();
    QCOMPARE(st.rowsQueued, 50);
    QCOMPARE(st.rowsDropped, 30);
    QCOMPARE(st.rowsWritten, 0);
    QVERIFY(!st.lastError.empty());
    auto events = writer->takeEvents();
    QVERIFY(std::any_of(events.begin(), events.end(),
                        [](const std::string& e) { return e.find("not answering") != std::string::npos; }));
    QVERIFY(std::any_of(events.begin(), events.end(),
                        [](const std::string& e) { return e.find("30 rows dropped") != std::string::npos; }));

    QVERIFY(q.exec(QStringLiteral("ROLLBACK")));
    q = QSqlQuery();
    lock.close();
    lock = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("lock"));

    QVERIFY(writer->flush(20000));
    st = writer->close();
    QVERIFY(st.answering);
    QCOMPARE(st.rowsWritten, 50);
    QCOMPARE(st.rowsDropped, 30);
    events = writer->takeEvents();
    QVERIFY(std::any_of(events.begin(), events.end(),
                        [](const std::string& e) { return e.find("answering again") != std::string::npos; }));

    auto reader = RecordReader::open(file.toStdString(), &error);
    QVERIFY(reader);
    const auto reads = reader->reads(*reader->latestId(), 0, 1000);
    QCOMPARE(reads.size(), std::size_t{50});
    // The rows kept are the first ones, in order; the dropped ones are the newest.
    for (int i = 0; i < 50; ++i) QCOMPARE(reads[i].read.utcMs, int64_t(5000 + i));
}

void TestRecordStore::recordingOfAKilledWriterOpens() {
    const QString file = path("killed.sqlite");
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ZMX_RECORD_CHILD"), file);
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("tst_recordstore")});
    QVERIFY(child.waitForStarted());
    QByteArray output;
    QTRY_VERIFY_WITH_TIMEOUT((output += child.readAllStandardOutput()).contains("flushed"), 20000);
    std::string error;
    auto reader = RecordReader::open(file.toStdString(), &error);
    QVERIFY2(reader, error.c_str());
    const auto id = reader->latestId();
    QVERIFY(id);
    QCOMPARE(reader->info(*id)->end, RecordingEnd::Open);  // its writer is alive in the child
    QTest::qWait(300);                                     // a few more batches, the last one possibly half done
    child.kill();                                          // SIGKILL: no close, no checkpoint
    QVERIFY(child.waitForFinished());
    QCOMPARE(reader->info(*id)->end, RecordingEnd::Interrupted);
    const auto reads = reader->reads(*id, 0, 100000);
    QVERIFY(reads.size() >= 30);
    QCOMPARE(reader->info(*id)->rows, int64_t(reads.size()));  // the counter commits with its rows
    ExportStats stats;
    QVERIFY2(exportCsv(*reader, *id, path("killed.csv").toStdString(), &error, &stats), error.c_str());
    QCOMPARE(stats.reads, int64_t(reads.size()));
}

void TestRecordStore::csvHasOneRowPerBoardPass() {
    StackRig rig(3);
    QVERIFY(rig.ok);
    const QString file = path("csv.sqlite");
    std::string error;
    auto writer = RecordWriter::open(file.toStdString(), rig.context({}), &error);
    QVERIFY(writer);
    rig.session->addListener(writer.get());
    rig.passes(2);
    rig.session->removeListener(writer.get());
    writer->close();

    auto reader = RecordReader::open(file.toStdString(), &error);
    QVERIFY(reader);
    const QString out = path("out.csv");
    ExportStats stats;
    QVERIFY2(exportCsv(*reader, *reader->latestId(), out.toStdString(), &error, &stats), error.c_str());
    QCOMPARE(stats.rows, 6);
    QFile f(out);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QVERIFY2(lines.size() == 7, qPrintable(lines.join(QLatin1Char('\n'))));
    const auto cols = csvColumns();
    QCOMPARE(csvSplit(lines[0]), cols);
    QCOMPARE(cols.size(), std::size_t{42});
    const QRegularExpression iso(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}Z$"));
    for (int i = 1; i < lines.size(); ++i) {
        const auto f = csvSplit(lines[i]);
        QCOMPARE(f.size(), cols.size());
        QVERIFY2(iso.match(QString::fromStdString(f[0])).hasMatch(), f[0].c_str());
        QCOMPARE(f[1], std::to_string((i - 1) % 3 + 1));   // boards in pass order
        QCOMPARE(f[2], std::to_string(80 + (i - 1) % 3));  // address
        QCOMPARE(f[3], std::string("E1"));                 // CFGR0 read back
        QCOMPARE(f[7], std::string("7F"));                 // CFGR4
        QCOMPARE(QString::fromStdString(f[12]), QString::number(codeVolts(Threshold::Vuv, 0x7F), 'f', 3));
        for (int c = 14; c < 26; ++c) {  // CV1..CV12 near 3.7 V
            const double v = QString::fromStdString(f[c]).toDouble();
            QVERIFY2(v > 3.5 && v < 3.9, f[c].c_str());
        }
        QCOMPARE(f[26].size(), std::size_t{2});     // the two-letter status the session reported
        QVERIFY(!f[38].empty() && !f[40].empty());  // temperatures
        QCOMPARE(f[41], std::string("MATCH"));
    }
}

void TestRecordStore::mergerGathersPartialReads() {
    auto cells = [](int64_t t, int slot, int first, int count) {
        BoardRead r = syntheticRead(t, slot);
        r.kind = ReadKind::Cells;
        r.firstCell = first;
        r.cellCount = count;
        for (int i = 0; i < 12; ++i)
            r.cellVolts[i] = 3.0f + 0.1f * static_cast<float>(i) + static_cast<float>(t) / 1e4f;
        return r;
    };
    auto kind = [](int64_t t, int slot, ReadKind k, bool pec = true) {
        BoardRead r = syntheticRead(t, slot);
        r.kind = k;
        r.pecMatch = pec;
        r.flags = {0x12, 0x34, 0x56};
        r.tempVolts = {1.5f, 1.6f, 1.7f};
        return r;
    };
    RecordingContext ctx;
    ctx.boards = {{0, "80", {}, {}, 0x10, 0x20, 1}, {1, "81", {}, {}, 0x11, 0x21, 1}};
    BoardRowMerger m(&ctx);
    m.add(cells(100, 0, 1, 4));  // RDCVA, RDCVB, RDCVC of board 1 make one row
    m.add(cells(105, 1, 1, 12));
    m.add(cells(110, 0, 5, 4));
    m.add(kind(115, 1, ReadKind::Flags));
    m.add(cells(120, 0, 9, 4));
    m.add(kind(130, 0, ReadKind::Temps, false));
    QVERIFY(m.take().empty());  // board 1's row may still get its temperatures
    BoardRead flags = kind(140, 0, ReadKind::Flags);
    flags.cellStatus[2] = 3;  // the flag rule found cell 3 under its threshold
    m.add(flags);
    m.add(cells(200, 1, 1, 12));  // board 2's next pass begins: its first row is done
    m.add(cells(210, 0, 1, 12));
    const auto first = m.take();
    QCOMPARE(first.size(), std::size_t{2});
    QCOMPARE(first[0].utcMs, 100);
    QCOMPARE(first[0].slot, 0);
    QVERIFY(!first[0].pecMatch);  // its temperature read failed the PEC check
    QVERIFY(std::all_of(first[0].haveCell.begin(), first[0].haveCell.end(), [](bool b) { return b; }));
    QCOMPARE(first[0].cellVolts[4], 3.0f + 0.4f + 110 / 1e4f);  // cell 5 from the RDCVB read
    QCOMPARE(first[0].uvthr, 0x10);
    QCOMPARE(csvFields(first[0])[26 + 2], std::string("UV"));  // threshold of the context
    QCOMPARE(first[1].utcMs, 105);
    QVERIFY(!first[1].haveTemps);
    const auto rest = m.finish();
    QCOMPARE(rest.size(), std::size_t{2});
    QCOMPARE(rest[0].utcMs, 200);
    QVERIFY(rest[0].haveFlags && !rest[0].readFlags);  // carried over from its earlier row
    QCOMPARE(rest[1].utcMs, 210);
    const auto f = csvFields(rest[1]);
    QCOMPARE(f[9], std::string("12"));  // the board's latest flags
    QCOMPARE(f[3], std::string());      // no configuration read back yet
    QCOMPARE(f[41], std::string("MATCH"));

    // Reads that failed their PEC give their row neither values nor codes: the row says
    // MISMATCH and keeps the board's latest good ones.
    BoardRowMerger withBad(&ctx);
    BoardRead good = cells(300, 0, 1, 12);
    good.cellStatus.fill(1);
    withBad.add(good);
    BoardRead garbage = cells(310, 0, 1, 12);
    garbage.pecMatch = false;
    garbage.cellVolts.fill(5.37f);
    garbage.cellStatus = {};
    withBad.add(garbage);
    withBad.add(kind(320, 0, ReadKind::Flags, false));
    BoardRead config = kind(330, 0, ReadKind::Config, false);
    config.config = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    withBad.add(config);
    const auto rows = withBad.finish();
    QCOMPARE(rows.size(), std::size_t{2});
    QVERIFY(!rows[1].pecMatch);
    QCOMPARE(rows[1].cellVolts, rows[0].cellVolts);
    const auto badRow = csvFields(rows[1]);
    QCOMPARE(badRow[26], std::string("OK"));
    QCOMPARE(badRow[9], std::string());  // no good flag read yet
    QCOMPARE(badRow[3], std::string());  // nor a good read-back
    QCOMPARE(badRow[12], QString::number(codeVolts(Threshold::Vuv, 0x10), 'f', 3).toStdString());
    QCOMPARE(badRow[41], std::string("MISMATCH"));
}

void TestRecordStore::workbookHoldsTheSamples() {
    StackRig rig(2);
    QVERIFY(rig.ok);
    const QString file = path("xlsx.sqlite");
    std::string error;
    auto writer = RecordWriter::open(file.toStdString(), rig.context({}), &error);
    QVERIFY(writer);
    rig.session->addListener(writer.get());
    rig.passes(3);
    rig.session->removeListener(writer.get());
    writer->close();
    auto reader = RecordReader::open(file.toStdString(), &error);
    QVERIFY(reader);
    const QString out = path("out.xlsx");
    QVERIFY2(exportXlsx(*reader, *reader->latestId(), out.toStdString(), &error), error.c_str());
    const SheetContents sheet = readFirstSheet(out);
    QVERIFY2(sheet.error.isEmpty(), qPrintable(sheet.error));
    QCOMPARE(sheet.text.value("B5"), QStringLiteral("SAMPLES = 3"));
    QCOMPARE(sheet.text.value("B8"), QStringLiteral("SAMPLES = 3"));
    QVERIFY(sheet.text.value("B4").startsWith(QStringLiteral("SECONDS = ")));
    QVERIFY(sheet.text.value("B4") != QStringLiteral("SECONDS = 0.000"));
    QCOMPARE(sheet.text.value("B10"), QStringLiteral("(1-80) TIME STAMP"));
    for (int row = 12; row <= 14; ++row) {
        const QString r = QString::number(row);
        QCOMPARE(sheet.text.value("A" + r).toDouble(), double(row - 11));
        QVERIFY(sheet.text.value("B" + r).endsWith(QLatin1Char('Z')));  // board 1 time stamp
        QCOMPARE(sheet.text.value("C" + r), QStringLiteral("E1 00 00 00 7F C7"));
        const double cv1 = sheet.text.value("G" + r).toDouble();  // board 1 CV1
        QVERIFY2(cv1 > 3.5 && cv1 < 3.9, qPrintable(sheet.text.value("G" + r)));
        QVERIFY(sheet.text.value("W" + r).endsWith(QLatin1Char('Z')));  // board 2 time stamp
        const double cv1b = sheet.text.value("AB" + r).toDouble();      // board 2 CV1
        QVERIFY2(cv1b > 3.5 && cv1b < 3.9, qPrintable(sheet.text.value("AB" + r)));
        QCOMPARE(sheet.text.value("S" + r).split(QLatin1Char(' ')).size(), 12);  // one status per cell
    }
    QVERIFY(!sheet.text.contains("B15"));
}

// Past a sheet's rows the samples go on below the same header on further sheets, named by
// the sample points they hold; a sheet of 13 rows holds two samples below its 11 header rows.
void TestRecordStore::workbookContinuesOnFurtherSheets() {
    StackRig rig(2);
    QVERIFY(rig.ok);
    const QString file = path("split.sqlite");
    std::string error;
    auto writer = RecordWriter::open(file.toStdString(), rig.context({}), &error);
    QVERIFY(writer);
    rig.session->addListener(writer.get());
    rig.passes(5);
    rig.session->removeListener(writer.get());
    writer->close();
    auto reader = RecordReader::open(file.toStdString(), &error);
    QVERIFY(reader);
    const QString out = path("split.xlsx");
    XlsxExportOptions options;
    options.sheetRows = 13;
    ExportStats stats;
    QVERIFY2(exportXlsx(*reader, *reader->latestId(), out.toStdString(), &error, &stats, options), error.c_str());
    QCOMPARE(stats.rows, 10);
    QCOMPARE(sheetNames(out), (QStringList{"Samples 1-2", "Samples 3-4", "Samples 5-5"}));
    QStringList stamps;
    for (int s = 1; s <= 3; ++s) {
        const SheetContents sheet = readSheet(out, s);
        QVERIFY2(sheet.error.isEmpty(), qPrintable(sheet.error));
        QCOMPARE(sheet.text.value("B5"), QStringLiteral("SAMPLES = 5"));
        QCOMPARE(sheet.text.value("B10"), QStringLiteral("(1-80) TIME STAMP"));
        QCOMPARE(sheet.text.value("W10"), QStringLiteral("(2-81) TIME STAMP"));
        for (int row = 12; row <= 13 && (s - 1) * 2 + row - 11 <= 5; ++row) {
            const QString r = QString::number(row);
            QCOMPARE(sheet.text.value("A" + r).toDouble(), double((s - 1) * 2 + row - 11));  // sample point
            stamps << sheet.text.value("B" + r);
            QVERIFY(sheet.text.value("W" + r).endsWith(QLatin1Char('Z')));  // board 2 in the same row
            QCOMPARE(sheet.text.value("C" + r), QStringLiteral("E1 00 00 00 7F C7"));
        }
        QVERIFY(!sheet.text.contains("A14"));
    }
    // Every sample once, in time order.
    QCOMPARE(stamps.size(), 5);
    QStringList sorted = stamps;
    sorted.sort();
    QCOMPARE(stamps, sorted);
    QCOMPARE(QSet<QString>(stamps.begin(), stamps.end()).size(), 5);
}

// An export that fails leaves what was at the target byte for byte, and no file beside it.
void TestRecordStore::failedExportLeavesTheTargetAsItWas_data() {
    QTest::addColumn<bool>("xlsx");
    QTest::addColumn<bool>("targetIsFolder");
    QTest::addColumn<int>("addressLength");
    // A header text longer than a cell holds (32767 characters) fails the workbook midway.
    QTest::newRow("xlsx, a text no cell holds") << true << false << 40000;
    QTest::newRow("xlsx onto a folder") << true << true << 2;
    QTest::newRow("csv onto a folder") << false << true << 2;
}

void TestRecordStore::failedExportLeavesTheTargetAsItWas() {
    QFETCH(bool, xlsx);
    QFETCH(bool, targetIsFolder);
    QFETCH(int, addressLength);
    QTemporaryDir dir;
    const QString file = dir.filePath("rec.sqlite");
    RecordingContext ctx;
    ctx.boards = {{0, std::string(static_cast<std::size_t>(addressLength), '8'), {}, {}, 0x7F, 0xC7, 1}};
    std::string error;
    {
        auto writer = RecordWriter::open(file.toStdString(), ctx, &error);
        QVERIFY2(writer, error.c_str());
        for (int t = 1; t <= 6; ++t) writer->onRead(syntheticRead(t));
        writer->close();
    }
    const QString target = dir.filePath(xlsx ? "old.xlsx" : "old.csv");
    if (targetIsFolder) QVERIFY(QDir().mkpath(target + "/inside"));
    else writeFile(target, "the export of yesterday");
    const QByteArray before = fileHash(target);
    const QStringList entries = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

    auto reader = RecordReader::open(file.toStdString(), &error);
    QVERIFY(reader);
    error.clear();
    const bool ok = xlsx ? exportXlsx(*reader, *reader->latestId(), target.toStdString(), &error)
                         : exportCsv(*reader, *reader->latestId(), target.toStdString(), &error);
    QVERIFY(!ok);
    QVERIFY2(QString::fromStdString(error).contains(target), error.c_str());
    QCOMPARE(fileHash(target), before);
    QCOMPARE(QFileInfo(target).isDir(), targetIsFolder);
    reader.reset();
    QStringList after = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    after.removeAll("rec.sqlite-wal");
    after.removeAll("rec.sqlite-shm");
    QCOMPARE(after, entries);
}

// The child of recordingOfAKilledWriterOpens: records until it is killed.
static int recordUntilKilled(const QString& file) {
    std::string error;
    auto writer = RecordWriter::open(file.toStdString(), {}, &error);
    if (!writer) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    int64_t t = 1;
    for (int i = 0; i < 30; ++i) writer->onRead(syntheticRead(t++));
    if (!writer->flush(10000)) return 1;
    std::printf("flushed\n");
    std::fflush(stdout);
    for (;;) {
        writer->onRead(syntheticRead(t++));
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// Started again by its own test as a writer to kill, this program records instead of testing.
static int runRecordStore(int argc, char** argv) {
    const QString child = qEnvironmentVariable("ZMX_RECORD_CHILD");
    if (!child.isEmpty()) return recordUntilKilled(child);
    TestRecordStore t;
    return QTest::qExec(&t, argc, argv);
}

static const zmx::test::TestRegistration registration("tst_recordstore", zmx::test::TestApp::Core, runRecordStore);

#include "tst_recordstore.moc"
