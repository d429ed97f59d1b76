// The screens' icons: SVG drawings in the resources, drawn in any colour
// through the one tinted icon cache.
#pragma once

#include <QColor>
#include <QIcon>
#include <QRectF>
#include <QString>

class QPainter;

namespace vantrel {

enum class IconKind
{
    none,
    add,
    shield,
    speed,
    mic,
    soundWave,
    smile,
    gamepad,
    arrowUp,
    lines,
    link,
    check,
    checkCircle,
    errorOutline,
    file,
    folder,
    folderOpen,
    image,
    brokenImage,
    videocam,
    screen,
    copy,
    eye,
    editNote,
    edit,
    openInNew,
    play,
    pause,
    saveAlt,
    launch,
    trash,
    extension,
    timerOff,
    chatUnread,
    chatBubble,
    sync,
    info,
    close,
    replay,
    parcel,
    wifiFind,
    radar,
    location,
    android,
    phone,
    laptop,
    desktop,
    computer,
    globe,
    devices,
    upload,
    qr,
    personSearch,
    hotspot,
    refresh,
    verifiedUser,
    block,
    undo,
    note,
    folderChoose,
    rotateLeft,
    rotateRight,
    chevronLeft,
    chevronRight,
    move,
    draw,
    zoomIn,
    zoomOut,
    zoomReset,
    clearAll,
    arrowTool,
    rectangleTool,
    ovalTool,
    textTool,
    lineWeight,
    send,
    group,
    groupAdd,
    cloudOff,
    schedule,
    settings,
    download,
    call,
    person,
    personRemove,
    arrowBack,
    search,
    searchOff,
    moreHoriz,
    expandMore,
    expandLess,
    tune,
    archive,
    pdf,
    audioFile,
    warning,
    moon,
    eyeOff,
};

// The icon's resource name (assets/icons/<name>.svg); empty for none.
QString iconName(IconKind kind);

// Paints the icon into `rect` (kept square and centred) in `color`.
void paintIcon(QPainter &painter, IconKind kind, const QRectF &rect, const QColor &color);

// The icon as a QIcon for buttons and menus, with a disabled form.
QIcon makeIcon(IconKind kind, const QColor &color, int size = 24);

} // namespace vantrel
