// The game hub: a dark full-window page over the chat dashboard that shows
// the tables other devices host on the LAN with this device's running games
// ("In Play"), the catalog's games with their state, and in wide windows two
// quick actions. It keeps no network state: every control calls one of the
// callbacks. Three layouts by width: compact (< 700) with a carousel and a
// bottom bar, one column (700..759), and two columns (>= 760).
#pragma once

#include "domain/gamehub/game_catalog.h"
#include "presentation/gamehub/game_home_layout.h"
#include "presentation/gamehub/game_home_strings.h"

#include <QHash>
#include <QWidget>
#include <functional>
#include <optional>

class QScrollArea;

namespace vantrel {

class GameHomeScreen : public QWidget
{
    Q_OBJECT

public:
    struct Model
    {
        TransferLanguage language = TransferLanguage::english;
        // The last snapshot that arrived; none while loading.
        std::optional<GameHomeSnapshot> snapshot;
        // The pending snapshot failed (shown only while none arrived).
        bool failed = false;
        // Install state line of a catalog package, by package id.
        QHash<QString, QString> installStatusLabels;

        bool operator==(const Model &) const = default;
    };

    struct Callbacks
    {
        std::function<void()> onClose;
        std::function<void(const GamePackageManifest &)> onOpenPackage;
        std::function<void(const NearbyGameRoomSummary &)> onJoinRoom;
        std::function<void(const RecentGameSessionSummary &)> onResumeSession;
        std::function<void()> onRefresh;
    };

    explicit GameHomeScreen(Callbacks callbacks, QWidget *parent = nullptr);

    void apply(const Model &model);
    const Model &model() const { return _model; }
    GameHomeLayout layoutKind() const { return _layout; }

    // The cover a package or a game id shows (a package's own cover first).
    static QString coverAssetFor(const QString &gameId, const GamePackageManifest *package);
    // The resource of an application asset path: a file of the packaged
    // assets, whether or not the path spells their folder out. (The sample
    // mini apps' covers are plain art there; their packages' own headers
    // carry the title the card prints.)
    static QString coverResourceFor(const QString &asset);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void rebuild();

    Callbacks _callbacks;
    Model _model;
    GameHomeLayout _layout = GameHomeLayout::twoColumns;
    int _builtWidth = -1;
    QScrollArea *_scroll = nullptr;
    QWidget *_bottomBar = nullptr;
};

} // namespace vantrel
