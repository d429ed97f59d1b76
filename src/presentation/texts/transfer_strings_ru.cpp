// Russian texts of the transfer catalogue.
#include "presentation/texts/transfer_text_tables.h"

namespace vantrel::transfer_texts {

namespace {

// Holds the Russian wording of the catalogue and builds kRussianTable from it while compiling.
// Each array lists key and text pairs, and the builders sort them into slots by key number and
// refuse duplicates and empty texts. Russian is covered by LanguageSet::all alone, so a key moved
// from all to a narrower set must lose its row here, and a key newly marked all must gain one. The
// message in localServiceFailed repeats the retryNetwork label inside quotation marks, and nothing
// in the build compares them, so change both at once.
constexpr TransferLanguage kLanguage = TransferLanguage::russian;

using K = TextKey;
using M = MessageKey;
using C = CallErrorKey;

// clang-format off
constexpr TextEntry kTexts[] = {
    // Failures told in words
    {K::peerUnreachable, u"Не удалось связаться с другим устройством. Проверьте, что оно в той же сети и Vantrel открыт."},
    {K::actionFailed, u"Что-то пошло не так. Повторите попытку."},
    {K::transferFailed, u"Передача не удалась."},
    {K::receiverDeclinedFile, u"Получатель отклонил файл."},
    {K::transferWasCancelled, u"Передача отменена."},
    {K::transferInterrupted, u"Передача прервалась при закрытии Vantrel."},
    {K::identityStarting, u"Устройство ещё готовится. Повторите попытку чуть позже."},
    {K::deviceBlockedHere, u"Вы заблокировали это устройство. Разблокируйте его, чтобы отправить."},
    {K::waitForReplyFirst, u"Дождитесь ответа, прежде чем отправлять снова."},
    {K::noGroupMemberReachable, u"Ни один участник группы недоступен."},
    {K::nearbyLinkCannotCarry, u"Такое сообщение нельзя отправить по соединению поблизости."},
    {K::saveFolderUnavailable, u"Папку для сохранения невозможно использовать."},
    {K::noCamera, u"Нет доступной камеры."},
    {K::receiverRequiresPin, u"Получатель требует PIN-код."},
    {K::receiverLockedPin, u"Получатель заблокировал ввод PIN-кода с этого устройства. Повторите позже."},
    {K::localServiceFailed, u"Не удалось запустить локальную службу. Нажмите «Повторить подключение к сети», чтобы попробовать снова."},
    {K::startingLocalService, u"Запуск локальной службы"},
    // The local network's warnings and the hotspot's failure
    {K::localNetworkAccessWarning, u"Поиск устройств в локальной сети недоступен. Проверьте доступ к локальной сети в настройках."},
    {K::offlinePeerDiscoveryWarning, u"Поиск устройств без сети недоступен."},
    {K::localOnlyHotspotStopFailed, u"Не удалось остановить локальную точку доступа."},
    // Transfers, batches and received files
    {K::cancelTransfer, u"Отменить передачу"},
    {K::retryFailedTransfers, u"Повторить неудачные/отклонённые"},
    {K::retryTransfer, u"Возобновить передачу"},
    {K::pauseTransfer, u"Приостановить передачу"},
    {K::resumedTransfer, u"возобновлено"},
    // Workspace: rail, sidebar, conversation headers, narrow navigation and status
    {K::retryNetwork, u"Повторить подключение к сети"},
    {K::nearbyDevices, u"Устройства поблизости"},
    // Image viewer and annotation editor
    {K::imageUnavailable, u"Не удаётся открыть это изображение."},
    // Device list, device registry and hotspot guide
    {K::hotspotLanGuideCaveat, u"Vantrel не может запретить клиентам точки доступа выходить в интернет через браузер; отключение мобильных данных — практичная мера защиты, которой управляет сам пользователь."},
    {K::hotspotLanGuideLanIpNote, u"Передача по-прежнему идёт через LAN IP устройства в Wi-Fi точки доступа, а не через облачный ретранслятор."},
    {K::hotspotLanGuideIntro, u"Используйте обнаружение поблизости по Bluetooth только для обмена данными подключения, затем переведите чат и передачу файлов на Wi-Fi точки доступа."},
    {K::hotspotLanGuideTitle, u"Нет Wi-Fi? Создайте временную LAN"},
    // Offline peers: recovery panels and the offline peer test
    {K::lanRecoveryHint, u"Держите оба устройства в одной сети Wi-Fi/LAN. Если адрес изменился, сначала повторите подключение к сети."},
    {K::lanRecoverableTransfer, u"Передачу по LAN можно возобновить"},
    // Settings dialog
    {K::settings, u"Настройки"},
    {K::connection, u"Подключение"},
    {K::languageLabel, u"Язык"},
    // About section of the settings
    {K::about, u"О приложении"},
    // Calls
    {K::turnSpeakerOn, u"Включить громкую связь"},
    {K::turnSpeakerOff, u"Выключить громкую связь"},
    {K::speakerCall, u"Громкая связь"},
};

// Placeholders may stand wherever Russian grammar wants them, since they are numbered. Some counts
// follow a colon, as in pendingLaunchFiles, so the words before it need not agree with the number:
// 2 and 5 give the same sentence with a different ending figure. pendingLaunchFilesOne spells out
// the 1 and has no placeholder. The labels from distributionPausedLabel to distributionFailedLabel
// take no argument either, although they are stored with the templates. A placeholder lost in
// editing still compiles, because only the presence of a text is checked.
constexpr MessageEntry kMessages[] = {
    {M::groupMembersUnreachable, u"Не удалось связаться с некоторыми участниками группы: {0}"},
    {M::labelled, u"{0}: {1}"},
    {M::receivedFilesOne, u"{0} файлов"},
    {M::receivedFiles, u"{0} файлов"},
    {M::moreFileCount, u"ещё {0}"},
    {M::pendingLaunchFilesOne, u"1 файл ожидает отправки"},
    {M::pendingLaunchFiles, u"Файлов ожидает отправки: {0}"},
    {M::distributionContinuableCount, u"Можно продолжить: {0}"},
    {M::distributionPausedLabel, u"На паузе"},
    {M::distributionQueuedLabel, u"В очереди"},
    {M::distributionActiveLabel, u"Активно"},
    {M::distributionSucceededLabel, u"Успешно"},
    {M::distributionNeedsApprovalLabel, u"Ждут подтверждения"},
    {M::distributionCancelledLabel, u"Отменено"},
    {M::distributionRejectedLabel, u"Отклонено"},
    {M::distributionFailedLabel, u"Сбой"},
    {M::distributionBatchTitle, u"Отправка на {0}"},
    {M::receiveBatchTitle, u"Получение от {0}"},
    {M::distributionAllCompleted, u"Все задачи завершены: {0}"},
    {M::distributionCompletedCount, u"Готово {0}/{1}"},
    {M::distributionTaskCount, u"{0} задач"},
    {M::distributionDeviceCount, u"{0} устройств"},
    {M::lanResumePoint, u"Когда устройство снова станет доступно, Vantrel запросит у него полученный объём и продолжит примерно с {0}."},
};

// Only these four failures have Russian wording. A key left out of this array is no compile error:
// its slot stays an empty view, and the controller's sentence is shown in its place. An entry with
// an empty text, or a second entry for the same key, does stop the build.
constexpr CallErrorEntry kCallErrors[] = {
    {C::deviceBusy, u"Устройство занято."},
    {C::callDeclined, u"Звонок отклонен."},
    {C::callTimedOut, u"Время ожидания звонка истекло."},
    {C::connectTimedOut, u"Время подключения истекло. Повторите попытку."},
};

// The designated initialiser fills one member and leaves the other three lists as arrays of empty
// views. checkList requires exactly that, because those lists are limited to enEsJaZh, while
// hotspotLanGuideSteps is marked all and needs its four items. A fifth step would not fit the
// array, whose size is fixed in ListTexts for every language.
constexpr ListTexts kLists = {
    .hotspotLanGuideSteps = {
        u"Один телефон включает режим модема.",
        u"Владелец точки доступа отключает мобильные данные, если нужен только локальный обмен.",
        u"Все остальные подключаются к Wi-Fi этой точки доступа.",
        u"Не закрывайте Vantrel, затем повторите подключение к сети или отсканируйте QR-код подключения.",
    },
};
// clang-format on

} // namespace

// constinit makes the compiler reject the definition if it would need code at start-up, so the
// table can be read during the initialisation of other static objects. kLanguage goes to the three
// builders that check sets; callErrorTable takes no language. The arrays above are only input: the
// finished table holds its own views, placed by key index.
constinit const LanguageTable kRussianTable = {
    .texts = textTable(kTexts, kLanguage),
    .messages = messageTable(kMessages, kLanguage),
    .lists = listTable(kLists, kLanguage),
    .callErrors = callErrorTable(kCallErrors),
};

} // namespace vantrel::transfer_texts
