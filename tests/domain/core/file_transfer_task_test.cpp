/*
 * Checks the transfer task record: its enum texts, its JSON form, copying, and the answers derived
 * from it, such as retry, peer address, progress and batch label. An enum text that names no value
 * falls back to a default, while a value of the wrong JSON type raises FormatError. taskJson()
 * gives the smallest readable task; fullTask() parses it and fills in the optional fields. Tests
 * then reset or replace single fields to show which ones a result depends on.
 */
#include "domain/core/file_transfer_task.h"
#include "platform/errors.h"
#include "platform/json.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace vantrel;
using namespace Qt::StringLiterals;

namespace {

// A stored task with the nine required keys; `extra` is spliced in.
Json taskJson(const std::string &extra = {})
{
    // `extra` must be empty or start with a comma, because the closing brace is added after it.
    return parseJson(R"({"id":"t1","direction":"send","deviceId":"d1","deviceName":"Phone",)"
                     R"("fileName":"a.txt","totalBytes":10,"transferredBytes":4,"status":"paused",)"
                     R"("createdAt":"2024-05-01T08:30:00Z")" +
                     extra + "}");
}

// Every optional field gets a value other than its default, so the round-trip test notices a field
// that is lost on writing or reading. A new field should be set here as well. The status stays
// paused and the direction send, as in the base JSON.
FileTransferTask fullTask()
{
    FileTransferTask task = FileTransferTask::fromJson(taskJson());
    task.localPath = u"/home/u/a.txt"_s;
    task.errorMessage = u"Timed out."_s;
    task.groupId = u"group-0011223344556677"_s;
    task.groupName = u"Team"_s;
    task.devicePlatform = u"android"_s;
    task.remoteHost = u"192.168.1.4"_s;
    task.remotePort = 40000;
    task.remotePublicKey = u"key"_s;
    task.remoteScheme = u"http"_s;
    task.messageKind = MessageKind::gameInvite;
    task.imageNote = u"note"_s;
    task.itemKind = FileTransferItemKind::folder;
    task.batchId = u"b1"_s;
    task.batchIndex = 2;
    task.batchSize = 3;
    task.relativePath = u"docs/a.txt"_s;
    task.rootName = u"docs"_s;
    task.securityMode = FileTransferSecurityMode::fastLan;
    task.resumedBytes = 2;
    task.speedBytesPerSecond = 1000;
    GroupMember member;
    member.id = u"d2"_s;
    task.groupMembers = {member};
    return task;
}

} // namespace

TEST(FileTransferEnums, TextsThatNameNoValueReadAsTheFallbacks)
{
    // Neither text names a status, the second because case counts. Both read as
    // waitingForReceiver, so an unfamiliar status does not make a stored task unreadable.
    EXPECT_EQ(fileTransferStatusFromWire(u"unknown"), FileTransferStatus::waitingForReceiver);
    EXPECT_EQ(fileTransferStatusFromWire(u"Completed"), FileTransferStatus::waitingForReceiver);
    // Each status must survive being written and read. The list is kept by hand, so a new status
    // is covered only once it is added here.
    for (auto status :
         {FileTransferStatus::queued, FileTransferStatus::waitingForReceiver,
          FileTransferStatus::awaitingDecision, FileTransferStatus::transferring,
          FileTransferStatus::paused, FileTransferStatus::cancelled, FileTransferStatus::completed,
          FileTransferStatus::rejected, FileTransferStatus::failed}) {
        EXPECT_EQ(fileTransferStatusFromWire(toWire(status)), status)
            << toWire(status).toStdString();
    }
    EXPECT_EQ(fileTransferDirectionFromWire(u"receive"), FileTransferDirection::receive);
    EXPECT_EQ(fileTransferDirectionFromWire(u"RECEIVE"), FileTransferDirection::send);
    EXPECT_EQ(fileTransferItemKindFromWire(u"Folder"), FileTransferItemKind::file);
    // The match is case-sensitive, and a mode that is not recognised falls back to secure, never
    // to fastLan.
    EXPECT_EQ(fileTransferSecurityModeFromWire(u"fastlan"), FileTransferSecurityMode::secure);
    EXPECT_EQ(toWire(FileTransferSecurityMode::fastLan), u"fastLan"_s);
}

TEST(FileTransferTask, MissingOptionalKeysReadAsDefaults)
{
    const FileTransferTask task = FileTransferTask::fromJson(taskJson());
    EXPECT_EQ(task.status, FileTransferStatus::paused);
    EXPECT_EQ(task.itemKind, FileTransferItemKind::file);
    EXPECT_EQ(task.securityMode, FileTransferSecurityMode::secure);
    EXPECT_EQ(task.resumedBytes, 0);
    EXPECT_EQ(task.speedBytesPerSecond, 0);
    EXPECT_FALSE(task.messageKind);
    EXPECT_FALSE(task.remotePort);
    EXPECT_TRUE(task.groupMembers.isEmpty());
    const FileTransferTask nulls = FileTransferTask::fromJson(taskJson(
        R"(,"localPath":null,"remotePort":null,"messageKind":null,"itemKind":null,"securityMode":null,)"
        R"("resumedBytes":null,"batchSize":null,"groupMembers":null)"));
    // Explicit nulls must give the same task as absent keys, for plain values, enums and the
    // member list alike.
    EXPECT_EQ(nulls, task);
}

TEST(FileTransferTask, EnumerationTextsFallBack)
{
    struct Case
    {
        std::string extra;
        FileTransferStatus status;
        FileTransferItemKind itemKind;
        FileTransferSecurityMode mode;
    };
    // The second row names waitingForReceiver outright, the same value an unknown status gives.
    // The last row has no securityMode, so the default for an absent key is checked together with
    // the fallbacks.
    const Case cases[] = {
        {R"(,"status":"unknown","itemKind":"file","securityMode":"fastLan")",
         FileTransferStatus::waitingForReceiver, FileTransferItemKind::file,
         FileTransferSecurityMode::fastLan},
        {R"(,"status":"waitingForReceiver","itemKind":"folder","securityMode":"other")",
         FileTransferStatus::waitingForReceiver, FileTransferItemKind::folder,
         FileTransferSecurityMode::secure},
        {R"(,"status":"rejected","itemKind":"dir")", FileTransferStatus::rejected,
         FileTransferItemKind::file, FileTransferSecurityMode::secure},
    };
    for (const Case &c : cases) {
        // A later key of the same name replaces the base one.
        Json json = taskJson();
        // substr(1) drops the leading comma, so the rest can be parsed as an object of its own.
        // Its keys are then assigned over the base ones, which avoids a text with the same key
        // twice.
        const Json overrides = parseJson("{" + c.extra.substr(1) + "}");
        for (const auto &[key, value] : overrides.items())
            json[key] = value;
        const FileTransferTask task = FileTransferTask::fromJson(json);
        EXPECT_EQ(task.status, c.status) << c.extra;
        EXPECT_EQ(task.itemKind, c.itemKind) << c.extra;
        EXPECT_EQ(task.securityMode, c.mode) << c.extra;
    }
    Json json = taskJson();
    // An unknown direction reads as send. That matters beyond the label, since only sent tasks can
    // be retried.
    json["direction"] = "upload";
    json["messageKind"] = "gameInvite";
    const FileTransferTask task = FileTransferTask::fromJson(json);
    EXPECT_EQ(task.direction, FileTransferDirection::send);
    EXPECT_EQ(task.messageKind, MessageKind::gameInvite);
    EXPECT_EQ(task.toJson()["messageKind"], "game_invite");
}

TEST(FileTransferTask, MissingRequiredKeysAndWrongKindsFailTheRead)
{
    // Each required key is tried both missing and null. Unlike the optional ones, null is no
    // excuse here.
    for (const char *key : {"id", "direction", "deviceId", "deviceName", "fileName", "totalBytes",
                            "transferredBytes", "status", "createdAt"}) {
        Json json = taskJson();
        json.erase(key);
        EXPECT_THROW(FileTransferTask::fromJson(json), FormatError) << key;
        json[key] = nullptr;
        EXPECT_THROW(FileTransferTask::fromJson(json), FormatError) << key;
    }
    // Integers must be written as integers: 4.0 and 1.0 are refused although they are whole
    // numbers. 4294967296 is 2 to the power of 32 and would wrap to 0 in 32 bits, so it has to
    // fail as out of range. Enum keys given a number or boolean throw, in contrast to unknown
    // texts, which fall back.
    const std::pair<const char *, const char *> wrong[] = {
        {"totalBytes", "1.5"},
        {"totalBytes", R"("1")"},
        {"transferredBytes", "4.0"},
        {"createdAt", R"("later")"},
        {"status", "3"},
        {"remotePort", R"("80")"},
        {"batchIndex", "1.0"},
        {"resumedBytes", R"("2")"},
        {"itemKind", "1"},
        {"securityMode", "true"},
        {"messageKind", "2"},
        {"groupMembers", "{}"},
        {"groupMembers", "[1]"},
        {"localPath", "[]"},
        {"remotePort", "4294967296"},
    };
    for (const auto &[key, value] : wrong) {
        Json json = taskJson();
        // The value is JSON text, so "80" with its inner quotes becomes a string while 4.0 becomes
        // a number.
        json[key] = parseJson(std::string_view(value));
        EXPECT_THROW(FileTransferTask::fromJson(json), FormatError) << key << "=" << value;
    }
}

TEST(FileTransferTask, JsonWritesThirtyKeysInOrderAndRoundTrips)
{
    const FileTransferTask task = fullTask();
    const Json json = task.toJson();
    std::vector<std::string> keys;
    for (const auto &[key, value] : json.items())
        keys.push_back(key);
    // Comparing vectors fixes the order as well as the names, so a new or moved key in toJson has
    // to be entered here in the same place.
    const std::vector<std::string> expected{
        "id",           "direction",        "deviceId",     "deviceName",          "fileName",
        "totalBytes",   "transferredBytes", "status",       "createdAt",           "localPath",
        "errorMessage", "groupId",          "groupName",    "devicePlatform",      "remoteHost",
        "remotePort",   "remotePublicKey",  "remoteScheme", "messageKind",         "imageNote",
        "itemKind",     "batchId",          "batchIndex",   "batchSize",           "relativePath",
        "rootName",     "securityMode",     "resumedBytes", "speedBytesPerSecond", "groupMembers"};
    EXPECT_EQ(keys, expected);
    EXPECT_EQ(json["securityMode"], "fastLan");
    EXPECT_EQ(json["itemKind"], "folder");
    EXPECT_EQ(FileTransferTask::fromJson(json), task);

    const Json bare = FileTransferTask::fromJson(taskJson()).toJson();
    // A task with no optional values still writes every key: unset ones as null and the member
    // list as an empty array, so readers see one constant shape.
    EXPECT_EQ(bare.size(), 30u);
    EXPECT_TRUE(bare["localPath"].is_null());
    EXPECT_TRUE(bare["messageKind"].is_null());
    EXPECT_EQ(bare["groupMembers"], Json::array());
}

TEST(FileTransferTask, CopyWithKeepsUngivenFieldsAndClearErrorWins)
{
    const FileTransferTask task = fullTask();
    EXPECT_EQ(task.copyWith({}), task);
    // clearError wins even if a new message is given in the same call.
    EXPECT_FALSE(task.copyWith({.errorMessage = u"other"_s, .clearError = true}).errorMessage);
    // An empty optional means "keep", so passing nullopt does not remove the message. Removing it
    // takes the flag.
    EXPECT_EQ(task.copyWith({.errorMessage = std::nullopt}).errorMessage, u"Timed out."_s);
    const FileTransferTask copy = task.copyWith(
        {.status = FileTransferStatus::transferring, .totalBytes = 20, .transferredBytes = 5});
    EXPECT_EQ(copy.status, FileTransferStatus::transferring);
    EXPECT_EQ(copy.totalBytes, 20);
    EXPECT_EQ(copy.transferredBytes, 5);
    EXPECT_EQ(copy.errorMessage, task.errorMessage);
    EXPECT_EQ(copy.batchId, task.batchId);
}

TEST(FileTransferTask, CanRetrySendOnlyWithFileAndReachablePeer)
{
    FileTransferTask sent = fullTask();
    // fullTask() is paused, so the status is set to failed to make a clear starting point; every
    // later variant differs from this one in what it tests.
    sent.status = FileTransferStatus::failed;
    EXPECT_TRUE(sent.canRetrySend());
    for (auto status : {FileTransferStatus::rejected, FileTransferStatus::paused})
        EXPECT_TRUE(sent.copyWith({.status = status}).canRetrySend());
    EXPECT_FALSE(sent.copyWith({.status = FileTransferStatus::completed}).canRetrySend());

    // Everything else is the same as in the retryable task, so the direction alone must rule it
    // out.
    FileTransferTask received = sent;
    received.direction = FileTransferDirection::receive;
    EXPECT_FALSE(received.canRetrySend());

    FileTransferTask noPath = sent;
    // Without a local path there is no file to send again.
    noPath.localPath.reset();
    EXPECT_FALSE(noPath.canRetrySend());

    FileTransferTask noKey = sent;
    noKey.remotePublicKey.reset();
    EXPECT_FALSE(noKey.canRetrySend());
    // An ordinary peer needs a key, but with the nearby scheme the task can be retried even
    // without key, host and port.
    noKey.remoteScheme = u"offline-nearby"_s;
    noKey.remoteHost.reset();
    noKey.remotePort.reset();
    EXPECT_TRUE(noKey.canRetrySend());
}

TEST(FileTransferTask, RemoteDeviceNeedsHostPortAndKey)
{
    FileTransferTask task = fullTask();
    // With scheme and platform unset, the device must fall back to http and to the platform
    // "unknown".
    task.remoteScheme.reset();
    task.devicePlatform.reset();
    const auto device = task.remoteDevice();
    ASSERT_TRUE(device);
    EXPECT_EQ(device->id, u"d1"_s);
    EXPECT_EQ(device->name, u"Phone"_s);
    EXPECT_EQ(device->platform, u"unknown"_s);
    // Host, port and path come together here, so this also proves that the http fallback is used
    // in the address.
    EXPECT_EQ(device->uri(u"/x"_s).toString(), u"http://192.168.1.4:40000/x"_s);
    EXPECT_EQ(device->publicKey, u"key"_s);
    EXPECT_EQ(device->version, 2);
    EXPECT_EQ(device->avatarEmoji, u"👤"_s);
    EXPECT_EQ(device->discoverySource, u"lan"_s);
    // Removing the port alone is enough: the result is then empty instead of a device with port 0.
    task.remotePort.reset();
    EXPECT_FALSE(task.remoteDevice());
}

TEST(FileTransferTask, ProgressAndBatchPositionLabel)
{
    FileTransferTask task = fullTask();
    // A total of zero gives no progress at all, which avoids a division by zero and lets callers
    // tell "not known" from 0 percent.
    task.totalBytes = 0;
    EXPECT_FALSE(task.progress());
    task.totalBytes = 10;
    task.transferredBytes = 25;
    // 25 of 10 bytes would be 2.5 and is held at 1.0; -5 of 10 below is held at 0.0. Between the
    // limits it is the plain ratio, 4 / 10 = 0.4.
    EXPECT_EQ(task.progress(), 1.0);
    task.transferredBytes = -5;
    EXPECT_EQ(task.progress(), 0.0);
    task.transferredBytes = 4;
    EXPECT_DOUBLE_EQ(*task.progress(), 0.4);

    // The index is shown as stored, without adding one: index 2 of 3 reads "2/3", so stored
    // positions count from 1.
    EXPECT_EQ(task.batchPositionLabel(), u"2/3"_s);
    // A batch of one gets no label even with a valid index, and neither does a larger batch whose
    // index is unset.
    task.batchSize = 1;
    task.batchIndex = 1;
    EXPECT_FALSE(task.batchPositionLabel());
    task.batchSize = 4;
    task.batchIndex.reset();
    EXPECT_FALSE(task.batchPositionLabel());
}

TEST(FileTransferTask, NewIdsAreTwentyFourLowercaseHexDigits)
{
    // These ids are 24 digits long, or 12 bytes, unlike the 16 digits of message ids, so the two
    // patterns are not interchangeable.
    const QString id = FileTransferTask::newId();
    EXPECT_TRUE(QRegularExpression(u"^[0-9a-f]{24}$"_s).match(id).hasMatch()) << id.toStdString();
    EXPECT_NE(id, FileTransferTask::newId());
}
