// Korean texts of the transfer catalogue.
#include "presentation/texts/transfer_text_tables.h"

namespace vantrel::transfer_texts {

namespace {

// Supplies the Korean wording of the catalogue as constant data and turns it into kKoreanTable at
// compile time. The arrays pair keys with texts, and the builders at the end move each text to its
// key's index, so rows may stand in whatever order reads best. Korean belongs to LanguageSet::all
// and to no narrower set, so kTexts and kMessages must hold exactly the keys marked all: one too
// few or too many stops the build. The localServiceFailed text quotes the retryNetwork label, so
// the two have to be reworded together.
constexpr TransferLanguage kLanguage = TransferLanguage::korean;

using K = TextKey;
using M = MessageKey;
using C = CallErrorKey;

// clang-format off
constexpr TextEntry kTexts[] = {
    // Failures told in words
    {K::peerUnreachable, u"상대 기기에 연결할 수 없습니다. 같은 네트워크에서 Vantrel이 열려 있는지 확인하세요."},
    {K::actionFailed, u"문제가 발생했습니다. 다시 시도하세요."},
    {K::transferFailed, u"전송에 실패했습니다."},
    {K::receiverDeclinedFile, u"받는 사람이 파일을 거절했습니다."},
    {K::transferWasCancelled, u"전송이 취소되었습니다."},
    {K::transferInterrupted, u"Vantrel이 종료되어 전송이 중단되었습니다."},
    {K::identityStarting, u"이 기기가 아직 준비 중입니다. 잠시 후 다시 시도하세요."},
    {K::deviceBlockedHere, u"이 기기를 차단했습니다. 보내려면 차단을 해제하세요."},
    {K::waitForReplyFirst, u"답장을 받은 뒤 다시 보내세요."},
    {K::noGroupMemberReachable, u"연결할 수 있는 그룹 구성원이 없습니다."},
    {K::nearbyLinkCannotCarry, u"이 유형의 메시지는 근거리 연결로 보낼 수 없습니다."},
    {K::saveFolderUnavailable, u"저장 폴더를 사용할 수 없습니다."},
    {K::noCamera, u"사용할 수 있는 카메라가 없습니다."},
    {K::receiverRequiresPin, u"받는 기기에 PIN이 필요합니다."},
    {K::receiverLockedPin, u"받는 기기가 이 기기의 PIN 입력을 잠갔습니다. 나중에 다시 시도하세요."},
    {K::localServiceFailed, u"로컬 서비스를 시작하지 못했습니다. 네트워크 다시 시도를 눌러 다시 시도하세요."},
    {K::startingLocalService, u"로컬 서비스 시작 중"},
    // The local network's warnings and the hotspot's failure
    {K::localNetworkAccessWarning, u"로컬 네트워크 검색을 사용할 수 없습니다. 설정에서 로컬 네트워크 접근 권한을 확인하세요."},
    {K::offlinePeerDiscoveryWarning, u"오프라인 연결 검색을 사용할 수 없습니다."},
    {K::localOnlyHotspotStopFailed, u"로컬 전용 핫스팟을 끄지 못했습니다."},
    // Transfers, batches and received files
    {K::cancelTransfer, u"전송 취소"},
    {K::retryFailedTransfers, u"실패/거절된 전송 다시 시도"},
    {K::retryTransfer, u"전송 재개"},
    {K::pauseTransfer, u"전송 일시정지"},
    {K::resumedTransfer, u"재개됨"},
    // Workspace: rail, sidebar, conversation headers, narrow navigation and status
    {K::retryNetwork, u"네트워크 다시 시도"},
    {K::nearbyDevices, u"주변 기기"},
    // Image viewer and annotation editor
    {K::imageUnavailable, u"이 이미지를 열 수 없습니다."},
    // Device list, device registry and hotspot guide
    {K::hotspotLanGuideCaveat, u"Vantrel은 핫스팟에 연결된 기기의 브라우저 인터넷 사용을 막을 수 없습니다. 모바일 데이터를 끄는 것이 사용자가 직접 제어할 수 있는 현실적인 보호 방법입니다."},
    {K::hotspotLanGuideLanIpNote, u"전송에는 여전히 핫스팟 Wi-Fi에서의 기기 LAN IP가 사용되며, 클라우드 중계는 사용되지 않습니다."},
    {K::hotspotLanGuideIntro, u"블루투스 주변 검색은 연결 정보를 교환하는 데만 사용하고, 채팅과 파일 전송은 핫스팟 Wi-Fi 연결로 옮기세요."},
    {K::hotspotLanGuideTitle, u"Wi-Fi가 없나요? 임시 LAN을 만드세요"},
    // Offline peers: recovery panels and the offline peer test
    {K::lanRecoveryHint, u"두 기기를 같은 Wi-Fi/LAN에 연결해 두세요. 주소가 바뀌었다면 먼저 네트워크를 다시 시도하세요."},
    {K::lanRecoverableTransfer, u"LAN 전송을 재개할 수 있습니다"},
    // Settings dialog
    {K::settings, u"설정"},
    {K::connection, u"연결"},
    {K::languageLabel, u"언어"},
    // About section of the settings
    {K::about, u"정보"},
    // Calls
    {K::turnSpeakerOn, u"스피커 켜기"},
    {K::turnSpeakerOff, u"스피커 끄기"},
    {K::speakerCall, u"스피커"},
};

// Row order is free here: groupMembersUnreachable comes first but lands at index 45, its place in
// MessageKey. Korean nouns need no plural form, so receivedFilesOne and receivedFiles share one
// wording, yet both rows are required because both keys are marked all. The builder checks that a
// text exists, not its placeholders; distributionCompletedCount needs {0} and {1}, so that 3 and 5
// read as 완료 3/5.
constexpr MessageEntry kMessages[] = {
    {M::groupMembersUnreachable, u"일부 그룹 구성원에게 연결하지 못했습니다: {0}"},
    {M::labelled, u"{0}: {1}"},
    {M::receivedFilesOne, u"{0}개 파일"},
    {M::receivedFiles, u"{0}개 파일"},
    {M::moreFileCount, u"{0}개 더"},
    {M::pendingLaunchFilesOne, u"대기 중인 파일 1개"},
    {M::pendingLaunchFiles, u"대기 중인 파일 {0}개"},
    {M::distributionContinuableCount, u"{0}개 계속 가능"},
    {M::distributionPausedLabel, u"일시정지"},
    {M::distributionQueuedLabel, u"대기 중"},
    {M::distributionActiveLabel, u"진행 중"},
    {M::distributionSucceededLabel, u"성공"},
    {M::distributionNeedsApprovalLabel, u"승인 필요"},
    {M::distributionCancelledLabel, u"취소됨"},
    {M::distributionRejectedLabel, u"거절됨"},
    {M::distributionFailedLabel, u"실패"},
    {M::distributionBatchTitle, u"{0}에 전송"},
    {M::receiveBatchTitle, u"{0}에서 받는 중"},
    {M::distributionAllCompleted, u"{0}개 작업 모두 완료"},
    {M::distributionCompletedCount, u"완료 {0}/{1}"},
    {M::distributionTaskCount, u"{0}개 작업"},
    {M::distributionDeviceCount, u"{0}대 기기"},
    {M::lanResumePoint, u"상대 기기에 다시 연결되면 Vantrel이 수신된 위치를 확인하고 약 {0}부터 이어서 전송합니다."},
};

// Unlike the other arrays, this one may be partial, because callErrorTable checks no language set.
// These four fill indexes 0 to 3 and the remaining eleven slots stay empty, which means the
// controller's own sentence is shown.
constexpr CallErrorEntry kCallErrors[] = {
    {C::deviceBusy, u"상대 기기가 통화 중입니다."},
    {C::callDeclined, u"통화가 거절되었습니다."},
    {C::callTimedOut, u"응답이 없어 통화 시간이 초과되었습니다."},
    {C::connectTimedOut, u"연결 시간이 초과되었습니다. 다시 시도하세요."},
};

// The three lists not named here keep their empty default items, as listTable demands for a
// language outside their sets. All four steps must be filled, since a missing one would be an
// empty item and fail the build.
constexpr ListTexts kLists = {
    .hotspotLanGuideSteps = {
        u"한 휴대폰에서 개인용 핫스팟을 켭니다.",
        u"로컬에서만 공유하려면 핫스팟을 켠 사람이 모바일 데이터를 끕니다.",
        u"나머지 사람은 모두 그 핫스팟 Wi-Fi에 연결합니다.",
        u"Vantrel을 연 상태로 네트워크를 다시 시도하거나 연결 QR을 스캔합니다.",
    },
};
// clang-format on

} // namespace

// The extern declaration in the included header gives this const object external linkage; without
// it the name would be local to this file. The stored views point at string literals, which live
// as long as the program.
constinit const LanguageTable kKoreanTable = {
    .texts = textTable(kTexts, kLanguage),
    .messages = messageTable(kMessages, kLanguage),
    .lists = listTable(kLists, kLanguage),
    .callErrors = callErrorTable(kCallErrors),
};

} // namespace vantrel::transfer_texts
