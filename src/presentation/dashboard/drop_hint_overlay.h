// The layer over the wide chat workspace while files are dragged over the
// window: a brand tint with a 3-pixel border and "Drop files to send" in a
// card. It takes no pointer input.
#pragma once

#include "presentation/kit/scene_widget.h"
#include "presentation/texts/transfer_strings.h"

namespace vantrel {

class DropHintOverlay : public SceneWidget
{
    Q_OBJECT

public:
    explicit DropHintOverlay(QWidget *parent = nullptr);
    void setLanguage(TransferLanguage language);
    QString text() const { return TransferStrings(_language).dropFilesToSend(); }

protected:
    Scene buildScene(int width) const override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TransferLanguage _language = TransferLanguage::english;
};

} // namespace vantrel
