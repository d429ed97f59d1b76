/*
 * Builds the data the screenshots show: localised texts, a conversation, transfers and device
 * lists, plus the picture, sound and text files that some of them point to. sampleTexts supplies
 * the names and phrases of a language, and the other language-dependent builders draw on it, so a
 * peer keeps its name across them. Ids tie the lists together as well: peer-1 is the conversation
 * partner, the first device and the other side of the single transfers. writeSampleFiles has to
 * fill the folder that is passed as the samples path, since the builders only compose paths and do
 * not look at the disk.
 */
#include "sample_data.h"

#include "domain/gamehub/game_launch_invite.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include <cmath>

using namespace Qt::StringLiterals;

namespace vantrel::screenshots {

namespace {

// Local time on the current date, so the entries read as today's whenever the tool runs.
QDateTime today(int hour, int minute, int second = 0)
{
    return QDateTime(QDate::currentDate(), QTime(hour, minute, second));
}

// Writes a 440 Hz tone as mono 16-bit PCM: a 44-byte header, then the samples. Three seconds make
// 24000 samples, 48000 data bytes and a 48044-byte file. The data is built first because the
// header holds its size.
void writeWav(const QString &path, int seconds)
{
    const int rate = 8000;
    const int samples = rate * seconds;
    QByteArray data;
    data.reserve(samples * 2);
    for (int i = 0; i < samples; ++i) {
        // 2 * M_PI makes the product a double from the start, so dividing by rate loses nothing to
        // integer division. The peak of 6000 stays well inside the qint16 limit of 32767.
        const auto value = qint16(6000 * std::sin(2 * M_PI * 440 * i / rate));
        data.append(char(value & 0xff));
        data.append(char((value >> 8) & 0xff));
    }
    QByteArray header;
    // WAV numbers are little-endian, so the lowest byte goes first: 8000, or 0x1F40, becomes 40 1F
    // 00 00.
    const auto put32 = [&](quint32 v) {
        for (int i = 0; i < 4; ++i)
            header.append(char((v >> (8 * i)) & 0xff));
    };
    const auto put16 = [&](quint16 v) {
        header.append(char(v & 0xff));
        header.append(char((v >> 8) & 0xff));
    };
    header.append("RIFF");
    // The RIFF size leaves out the first 8 bytes of the file: 44 - 8 = 36 header bytes plus the
    // data, 48036 for three seconds.
    put32(36 + quint32(data.size()));
    header.append("WAVEfmt ");
    put32(16);
    put16(1);
    put16(1);
    put32(rate);
    // Bytes per second, then bytes per frame: one channel of two bytes gives 16000 and 2. Both
    // change if the channel count or sample width does.
    put32(rate * 2);
    put16(2);
    put16(16);
    header.append("data");
    put32(quint32(data.size()));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(header + data);
}

// Fills what the sample transfers have in common and leaves progress, paths and errors at their
// defaults. The device id is fixed to peer-1; a caller that names another device has to replace
// it, as the batch in sampleTransfers does.
FileTransferTask transfer(const QString &id, FileTransferDirection direction,
                          const QString &deviceName, const QString &fileName, qint64 total,
                          FileTransferStatus status, const QDateTime &createdAt)
{
    FileTransferTask task;
    task.id = id;
    task.direction = direction;
    task.deviceId = u"peer-1"_s;
    task.deviceName = deviceName;
    task.fileName = fileName;
    task.totalBytes = total;
    task.status = status;
    task.createdAt = createdAt;
    task.remoteScheme = u"http"_s;
    return task;
}

// peer is the other side in both directions: an outbound message carries its name too, and only
// isOutbound tells who wrote it.
IncomingMessage message(const QString &id, MessageKind kind, const QString &content, bool outbound,
                        const QDateTime &at, const QString &peer)
{
    IncomingMessage m;
    m.id = id;
    m.deviceId = u"peer-1"_s;
    m.deviceName = peer;
    m.kind = kind;
    m.content = content;
    m.receivedAt = at;
    m.isOutbound = outbound;
    return m;
}

} // namespace

// The folder must exist already, as saving creates no directories. The file names are repeated in
// sampleConversation, sampleTransfers and sampleDevices, so a rename has to be made there too.
void writeSampleFiles(const QString &folder)
{
    const QDir dir(folder);
    QImage photo(1600, 1200, QImage::Format_RGB32);
    {
        // The inner block ends the painter before the image is saved. A new QImage has
        // uninitialised pixels, so the sky fills the whole rectangle first.
        QPainter painter(&photo);
        QLinearGradient sky(0, 0, 0, 1200);
        sky.setColorAt(0, QColor(0x5B, 0x8D, 0xEF));
        sky.setColorAt(0.6, QColor(0xF6, 0xC1, 0x77));
        sky.setColorAt(1, QColor(0xF0, 0x8A, 0x5D));
        painter.fillRect(photo.rect(), sky);
        QRadialGradient sun(QPointF(1150, 520), 160);
        sun.setColorAt(0, QColor(255, 250, 220));
        sun.setColorAt(1, QColor(255, 220, 150, 0));
        painter.setBrush(sun);
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QPointF(1150, 520), 160, 160);
        // Two ridges, the far one first so that the darker near one covers its foot. y grows
        // downwards, and the points at 1200 close each shape along the bottom edge.
        painter.setBrush(QColor(0x2E, 0x3A, 0x59));
        painter.drawPolygon(
            QPolygonF({QPointF(0, 1200), QPointF(0, 760), QPointF(380, 520), QPointF(700, 820),
                       QPointF(1000, 600), QPointF(1600, 900), QPointF(1600, 1200)}));
        painter.setBrush(QColor(0x1C, 0x25, 0x3D));
        painter.drawPolygon(
            QPolygonF({QPointF(0, 1200), QPointF(0, 980), QPointF(500, 860), QPointF(900, 1000),
                       QPointF(1600, 880), QPointF(1600, 1200)}));
    }
    photo.save(dir.filePath(u"photo.jpg"_s), "JPEG", 85);
    QImage avatar(256, 256, QImage::Format_RGB32);
    {
        QPainter painter(&avatar);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillRect(avatar.rect(), QColor(0xFD, 0xE6, 0x8A));
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0x8D, 0x5B, 0x4C));
        painter.drawEllipse(QPointF(128, 100), 52, 58);
        // The shoulders reach from y = 180 to 360, so the lower edge of the 256-pixel image cuts
        // them off.
        painter.drawEllipse(QPointF(128, 270), 100, 90);
    }
    avatar.save(dir.filePath(u"avatar.png"_s));
    writeWav(dir.filePath(u"voice.wav"_s), 3);
    QFile notes(dir.filePath(u"meeting-notes.txt"_s));
    // These 7 bytes are the size that sampleTransfers gives the completed transfer t4.
    if (notes.open(QIODevice::WriteOnly))
        notes.write("Agenda\n");
}

// Each return fills SampleTexts by position, so the nine strings must follow the order of its
// fields. Swapping two still compiles, since all of them are QString.
SampleTexts sampleTexts(TransferLanguage language)
{
    switch (language) {
    case TransferLanguage::spanish:
        return {u"Portátil de Lucía"_s,
                u"iPhone de Mateo"_s,
                u"Viaje a Granada"_s,
                u"¡Hola! ¿Ya tienes las fotos de ayer?"_s,
                u"Sí, te las mando ahora mismo."_s,
                u"¿Puedes revisar el informe antes de las cinco?"_s,
                u"He dejado el borrador en la carpeta compartida. Faltan las cifras del "
                "tercer trimestre y la portada.\nSi te parece bien, lo cerramos mañana por la "
                "mañana y lo enviamos al equipo."_s,
                u"Atardecer desde el mirador"_s,
                u"Informe trimestral.pdf"_s};
    case TransferLanguage::french:
        return {u"PC de Camille"_s,
                u"iPad de Hugo"_s,
                u"Week-end à Lyon"_s,
                u"Salut ! Tu as les photos d'hier ?"_s,
                u"Oui, je te les envoie tout de suite."_s,
                u"Tu peux relire le rapport avant 17 h ?"_s,
                u"J'ai déposé le brouillon dans le dossier partagé. Il manque encore les "
                "chiffres du troisième trimestre et la couverture.\nSi ça te va, on le termine "
                "demain matin et on l'envoie à l'équipe."_s,
                u"Coucher de soleil depuis le belvédère"_s,
                u"Rapport trimestriel.pdf"_s};
    case TransferLanguage::japanese:
        return {u"さくらのMacBook"_s,
                u"健太のiPhone"_s,
                u"京都旅行"_s,
                u"こんにちは！昨日の写真、もうある？"_s,
                u"うん、今すぐ送るね。"_s,
                u"5時までにレポートを確認してもらえますか？"_s,
                u"共有フォルダに下書きを置きました。第3四半期の数字と表紙がまだ足りません。\n"
                "問題なければ明日の朝に仕上げて、チームに送りましょう。"_s,
                u"展望台からの夕焼け"_s,
                u"四半期レポート.pdf"_s};
    case TransferLanguage::korean:
        return {u"지우의 노트북"_s,
                u"민준의 iPhone"_s,
                u"부산 여행"_s,
                u"안녕! 어제 사진 있어?"_s,
                u"응, 지금 바로 보낼게."_s,
                u"다섯 시 전에 보고서 좀 검토해 줄래?"_s,
                u"공유 폴더에 초안을 올려 두었어. 3분기 수치와 표지가 아직 빠져 있어.\n"
                "괜찮다면 내일 아침에 마무리해서 팀에 보내자."_s,
                u"전망대에서 본 노을"_s,
                u"분기 보고서.pdf"_s};
    case TransferLanguage::russian:
        return {u"Ноутбук Ивана"_s,
                u"iPhone Марии"_s,
                u"Поездка в Казань"_s,
                u"Привет! У тебя уже есть вчерашние фото?"_s,
                u"Да, сейчас отправлю."_s,
                u"Сможешь проверить отчёт до пяти?"_s,
                u"Я положил черновик в общую папку. Не хватает цифр за третий квартал и "
                "обложки.\nЕсли ты не против, закончим завтра утром и отправим команде."_s,
                u"Закат со смотровой площадки"_s,
                u"Квартальный отчёт.pdf"_s};
    case TransferLanguage::chinese:
        return {u"小明的电脑"_s,
                u"丽丽的 iPhone"_s,
                u"杭州周末游"_s,
                u"你好！昨天的照片你有了吗？"_s,
                u"有了，我马上发给你。"_s,
                u"五点前能帮我看一下报告吗？"_s,
                u"我把草稿放在共享文件夹里了。第三季度的数据和封面还没有补上。\n"
                "如果没问题，我们明天上午完成，然后发给团队。"_s,
                u"观景台上的日落"_s,
                u"季度报告.pdf"_s};
    // English leaves the switch for the return below, which also serves a value that has no case.
    case TransferLanguage::english:
        break;
    }
    return {u"Mia's laptop"_s,
            u"Noah's iPhone"_s,
            u"Weekend in Lisbon"_s,
            u"Hi! Do you have the photos from yesterday?"_s,
            u"Yes, sending them right now."_s,
            u"Could you review the report before five?"_s,
            u"I left the draft in the shared folder. The third-quarter figures and the cover "
            "are still missing.\nIf that works for you, let's finish it tomorrow morning and "
            "send it to the team."_s,
            u"Sunset from the viewpoint"_s,
            u"Quarterly report.pdf"_s};
}

QList<IncomingMessage> sampleConversation(TransferLanguage language, const QString &samples)
{
    const SampleTexts t = sampleTexts(language);
    const QDir dir(samples);
    const QString photo = dir.filePath(u"photo.jpg"_s);
    QList<IncomingMessage> list;
    list.append(message(u"m1"_s, MessageKind::text, t.greeting, false, today(9, 2), t.peerName));
    list.append(message(u"m2"_s, MessageKind::text, t.reply, true, today(9, 3), t.peerName));
    list.append(message(u"m3"_s, MessageKind::image, photo, true, today(9, 4), t.peerName));
    list.last().imageNote = t.imageNote;
    list.append(message(u"m4"_s, MessageKind::image, photo, true, today(9, 4, 20), t.peerName));
    list.append(
        message(u"m5"_s, MessageKind::sticker, u"\U0001F389"_s, false, today(9, 6), t.peerName));
    list.append(message(u"m6"_s, MessageKind::link, u"https://example.org/trip-plan"_s, false,
                        today(9, 7), t.peerName));
    list.append(message(u"m7"_s, MessageKind::audio, dir.filePath(u"voice.wav"_s), true,
                        today(9, 9), t.peerName));
    // writeSampleFiles creates no such clip, so this message points at a file it does not provide.
    list.append(message(u"m8"_s, MessageKind::video, dir.filePath(u"missing-clip.mp4"_s), false,
                        today(9, 11), t.peerName));
    GameLaunchInvite invite;
    invite.id = u"game-invite-0011223344556677"_s;
    invite.packageId = u"color_clash"_s;
    invite.title = u"Color Clash"_s;
    invite.roomId = u"room-1"_s;
    invite.roomTitle = t.groupName + u" \u00B7 Color Clash"_s;
    invite.hostName = t.peerName;
    // Taken from the clock rather than from today(), so the invite has its 1800 s, or 30 minutes,
    // ahead of it whatever the hour of the run.
    invite.createdAt = QDateTime::currentDateTime();
    invite.expiresAt = QDateTime::currentDateTime().addSecs(1800);
    list.append(message(u"m9"_s, MessageKind::gameInvite, invite.toContent(), false, today(9, 12),
                        t.peerName));
    list.append(message(u"m10"_s, MessageKind::text, t.question, false, today(9, 20), t.peerName));
    list.append(
        message(u"m11"_s, MessageKind::text, t.longMessage, false, today(9, 21), t.peerName));
    return list;
}

// t1 to t4 take one status each: awaiting a decision, transferring, failed and completed. The four
// batch items after them mix completed, transferring and queued.
QList<FileTransferTask> sampleTransfers(TransferLanguage language, const QString &samples)
{
    const SampleTexts t = sampleTexts(language);
    QList<FileTransferTask> list;
    list.append(transfer(u"t1"_s, FileTransferDirection::receive, t.peerName, t.fileName, 2'516'582,
                         FileTransferStatus::awaitingDecision, today(9, 30)));
    FileTransferTask sending =
        transfer(u"t2"_s, FileTransferDirection::send, t.peerName, u"presentation.pptx"_s,
                 18'874'368, FileTransferStatus::transferring, today(9, 31));
    // About 45 % of the total, moving at 4.2 MiB/s, which leaves a little over 2 s to go.
    sending.transferredBytes = 8'493'465;
    sending.speedBytesPerSecond = 4'404'019;
    list.append(sending);
    FileTransferTask failed =
        transfer(u"t3"_s, FileTransferDirection::send, t.peerName, u"holiday-video.mp4"_s,
                 734'003'200, FileTransferStatus::failed, today(9, 33));
    // 288 of 700 MiB, about 41 %. The host and port set below repeat those of peer-1 in
    // sampleDevices.
    failed.transferredBytes = 301'989'888;
    failed.localPath = QDir(samples).filePath(u"holiday-video.mp4"_s);
    failed.remoteHost = u"192.168.1.24"_s;
    failed.remotePort = 52431;
    failed.remotePublicKey = u"key"_s;
    failed.errorMessage = u"Connection reset by peer"_s;
    list.append(failed);
    FileTransferTask done =
        transfer(u"t4"_s, FileTransferDirection::receive, t.peerName, u"meeting-notes.txt"_s, 7,
                 FileTransferStatus::completed, today(9, 35));
    done.localPath = QDir(samples).filePath(u"meeting-notes.txt"_s);
    done.transferredBytes = 7;
    done.securityMode = FileTransferSecurityMode::fastLan;
    list.append(done);
    const QStringList names{t.peerName, t.secondPeerName};
    // i % 2 alternates between the two names, so items 0 and 2 go to the first peer and 1 and 3 to
    // the second. The files run from IMG_2040.jpg to IMG_2043.jpg, 3 MiB each.
    for (int i = 0; i < 4; ++i) {
        FileTransferTask item = transfer(u"b%1"_s.arg(i), FileTransferDirection::send, names[i % 2],
                                         u"IMG_20%1.jpg"_s.arg(40 + i), 3'145'728,
                                         i == 0   ? FileTransferStatus::completed
                                         : i == 1 ? FileTransferStatus::transferring
                                                  : FileTransferStatus::queued,
                                         today(9, 38));
        // Replaces the peer-1 set by transfer(), using the same i % 2 as the name: i = 3 gives
        // peer-2 with the second name.
        item.deviceId = u"peer-%1"_s.arg(i % 2 + 1);
        item.batchId = u"batch-1"_s;
        item.batchIndex = i + 1;
        item.batchSize = 4;
        // Progress has to agree with the status chosen above: full for the completed item, 1 of 3
        // MiB for the running one, 0 for the queued ones.
        item.transferredBytes = i == 0 ? 3'145'728 : i == 1 ? 1'048'576 : 0;
        list.append(item);
    }
    return list;
}

// The order matters to callers: fileHistory selects the first entry, and sampleGroup takes the
// first three.
QList<RemoteDevice> sampleDevices(TransferLanguage language, const QString &samples)
{
    const SampleTexts t = sampleTexts(language);
    const auto device = [](const QString &id, const QString &name, const QString &platform,
                           const QString &host, const QString &emoji) {
        RemoteDevice d;
        d.id = id;
        d.name = name;
        d.platform = platform;
        d.host = host;
        d.port = 52431;
        d.avatarEmoji = emoji;
        return d;
    };
    QList<RemoteDevice> list;
    list.append(device(u"peer-1"_s, t.peerName, u"macos"_s, u"192.168.1.24"_s, u"\U0001F98A"_s));
    RemoteDevice second = device(u"peer-2"_s, t.secondPeerName, u"ios"_s, u"192.168.1.31"_s,
                                 QString::fromUtf16(u"\U0001F464"));
    second.discoverySource = u"bluetooth"_s;
    list.append(second);
    RemoteDevice third =
        device(u"peer-3"_s, u"Studio-PC"_s, u"Windows"_s, u"192.168.1.40"_s, u"\U0001F3A7"_s);
    third.avatarImageCachePath = QDir(samples).filePath(u"avatar.png"_s);
    third.avatarImageVersion = u"3"_s;
    list.append(third);
    list.append(device(u"peer-4"_s, u"Pixel 8"_s, u"android"_s, QString(), QString()));
    // This device has no host, so the port that the lambda sets for each device is cleared again
    // and the scheme replaced.
    list.last().scheme = u"offline-nearby"_s;
    list.last().port = 0;
    list.append(device(u"peer-5"_s, u"Firefox"_s, u"web"_s, u"192.168.1.50"_s, u""_s));
    RemoteDevice sixth =
        device(u"peer-6"_s, u"raspberrypi"_s, u"linux"_s, u"192.168.1.77"_s, u""_s);
    sixth.discoverySource = u"nearby"_s;
    list.append(sixth);
    return list;
}

// peer-1 repeats the id, name, platform and emoji of the first entry in sampleDevices. peer-9 and
// peer-10 do not occur there, so a lookup by id finds only the first of the three.
QList<TrustedDevice> sampleTrustedDevices(TransferLanguage language)
{
    const SampleTexts t = sampleTexts(language);
    QList<TrustedDevice> list;
    TrustedDevice online;
    online.id = u"peer-1"_s;
    online.name = t.peerName;
    online.platform = u"macos"_s;
    online.avatarEmoji = u"\U0001F98A"_s;
    list.append(online);
    TrustedDevice away;
    away.id = u"peer-9"_s;
    away.name = u"Office NAS"_s;
    away.platform = u"linux"_s;
    away.host = u"192.168.1.5"_s;
    away.port = 52431;
    list.append(away);
    // Shares its name with peer-2 but not its id, and gets neither host nor port.
    TrustedDevice unknown;
    unknown.id = u"peer-10"_s;
    unknown.name = t.secondPeerName;
    unknown.platform = u"ios"_s;
    list.append(unknown);
    return list;
}

QList<RemoteDevice> sampleBlockedDevices()
{
    RemoteDevice blocked;
    blocked.id = u"5f0c2a9e1b7d4c3a8e6f9b2d1a0c4e7f"_s;
    blocked.name = u"Unknown phone"_s;
    blocked.platform = u"android"_s;
    return {blocked};
}

} // namespace vantrel::screenshots
