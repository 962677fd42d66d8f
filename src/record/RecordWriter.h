#pragma once
// Keeps every read and configuration write of a session in a database, without making the
// session wait: onRead/onConfigWrite copy the event into a bounded queue and return; a
// writer thread with its own connection writes the queue in batched transactions.
//
//   std::string error;
//   auto writer = RecordWriter::open("run.sqlite", contextFromState(...), &error);
//   if (!writer) { ... error names the target and the reason ... }
//   session.addListener(writer.get());
//   ... ticks ...
//   for (auto& line : writer->takeEvents()) std::fprintf(stderr, "%s\n", line.c_str());
//   session.removeListener(writer.get());
//   writer->close();            // flushes what is queued, then stops the thread
//
// The target is a file path (SQLite, WAL mode, created when missing) or a
// postgresql://user:password@host:port/database URL (a Unix socket folder goes in
// ?host=/path). When the database stops answering the rows stay queued up to the bound
// and the writer retries; beyond the bound the newest rows are dropped and counted. Every
// change of that kind becomes an event line and shows in status().

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "record/RecordTypes.h"
#include "session/ReadEvents.h"

namespace zmx {

struct WriterOptions {
    int64_t queueBound = 200000;  // rows (reads and writes) held while the database is away
    int batchMs = 100;            // the longest a row waits before its transaction
    int batchRows = 2000;         // rows per transaction at most
    int retryMs = 1000;           // pause between attempts while the database is away
    int connectTimeoutS = 5;      // PostgreSQL connect time-out
};

struct WriterStatus {
    std::string target;                     // as given, password hidden
    int64_t recordingId = 0;                // id of this recording in the database
    int64_t rowsWritten = 0;                // committed
    int64_t rowsQueued = 0;                 // waiting for the database
    int64_t rowsDropped = 0;                // lost because the queue was full (exact)
    bool answering = true;                  // false while the database fails
    std::string lastError;                  // the database's last failure in words ("" when none)
    RecordingEnd end = RecordingEnd::Open;  // after close(): how the recording ended
    bool endStored = false;                 // after close(): the end is in the database
};

class RecordWriter : public SessionListener {
public:
    // Opens (or creates) the database, checks its schema version and adds a recording
    // with the context. Null and *error set when the target cannot be used.
    static std::unique_ptr<RecordWriter> open(const std::string& target, const RecordingContext& context,
                                              std::string* error, const WriterOptions& options = {});
    ~RecordWriter() override;  // close()

    void onRead(const BoardRead& read) override;
    void onConfigWrite(const ConfigWrite& write) override;

    WriterStatus status() const;
    int64_t recordingId() const;

    // Lines that say what happened since the last call ("database not answering: ...",
    // "database answering again, 812 rows written", "queue full: 25 rows dropped").
    std::vector<std::string> takeEvents();

    // Waits until every row queued so far is committed; false after timeoutMs.
    bool flush(int timeoutMs);
    // Writes what is queued (waiting at most timeoutMs while the database is away; rows
    // still queued then are counted as dropped), marks the recording's end, stops the
    // thread. Idempotent. Returns the final status. end says why the recording ends; rows
    // lost at the close make it DatabaseLost. The end and the dropped count are stored with
    // the recording when the database answers before the deadline (else a reader shows it as
    // interrupted, as it does a recording whose writer was killed).
    WriterStatus close(int timeoutMs = 10000, RecordingEnd end = RecordingEnd::Finished);

    RecordWriter(const RecordWriter&) = delete;
    RecordWriter& operator=(const RecordWriter&) = delete;

private:
    struct Impl;
    explicit RecordWriter(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> d_;
};

}  // namespace zmx
