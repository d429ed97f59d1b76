// A file replaced off the event loop: one write at a time, requests made
// meanwhile merged into one write of the newest content, and what waits
// written on the spot when the event loop will not run again.
#include "platform/background_file_writer.h"
#include "platform/file_system.h"
#include "support/await.h"
#include "support/temp_folder.h"

#include <QSemaphore>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::test;
using namespace Qt::StringLiterals;

namespace {

// Contents `bytes`, noting on the event loop that they were prepared; with a
// gate, making them on the thread pool waits until the gate is released.
BackgroundFileWriter::Prepare contents(QByteArray bytes, QList<QByteArray> &prepared,
                                       std::shared_ptr<QSemaphore> gate = {})
{
    return [bytes, &prepared, gate] {
        prepared.append(bytes);
        return BackgroundFileWriter::Contents([bytes, gate] {
            if (gate)
                gate->acquire();
            return bytes;
        });
    };
}

} // namespace

TEST(BackgroundFileWriter, WritesInOrderOnlyTheNewestWaitingContentAndReportsFailures)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"list.json"_s);
    BackgroundFileWriter writer(path);
    QList<QByteArray> prepared;
    auto gate = std::make_shared<QSemaphore>();
    auto first = writer.write(contents("1", prepared, gate));
    auto second = writer.write(contents("2", prepared));
    auto third = writer.write(contents("3", prepared));
    EXPECT_EQ(prepared, QList<QByteArray>{"1"});
    // The first write ends last of all on the pool unless the third waits for it.
    gate->release();
    await(std::move(third));
    await(std::move(first));
    await(std::move(second));
    EXPECT_EQ(readFile(path), "3");
    EXPECT_EQ(prepared, (QList<QByteArray>{"1", "3"}));
    await(writer.flushed());

    writeFile(dir.filePath(u"file"_s), "not a folder");
    BackgroundFileWriter blocked(dir.filePath(u"file/list.json"_s));
    EXPECT_THROW(await(blocked.write(contents("x", prepared))), FileSystemError);
    await(writer.write(contents("4", prepared)));
    EXPECT_EQ(readFile(path), "4");
}

TEST(BackgroundFileWriter, FinishingWritesWhatWaitsWithoutTheEventLoop)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"list.json"_s);
    QList<QByteArray> prepared;
    auto gate = std::make_shared<QSemaphore>();
    BackgroundFileWriter writer(path);
    auto first = writer.write(contents("first", prepared, gate));
    auto last = writer.write(contents("last", prepared));
    gate->release();
    writer.finish();
    EXPECT_EQ(readFile(path), "last");
    await(std::move(first));
    await(std::move(last));
    await(writer.flushed());
    EXPECT_EQ(readFile(path), "last");

    // Destroyed with a write waiting: the write is not lost.
    {
        BackgroundFileWriter leaving(path);
        spawn(leaving.write(contents("a", prepared, gate)));
        spawn(leaving.write(contents("b", prepared)));
        gate->release();
    }
    EXPECT_EQ(readFile(path), "b");
}
