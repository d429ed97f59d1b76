// The words of what a Guandan table tells the person (a join refused or
// unanswered, a table closed, a move that never reached the host, ...), in
// the interface language. The table itself draws its fixed Chinese labels.
#pragma once

#include "application/guandan/guandan_table_notice.h"
#include "presentation/texts/transfer_language.h"

#include <QString>

namespace vantrel {

class GuandanStrings
{
public:
    explicit GuandanStrings(TransferLanguage language = TransferLanguage::chinese)
        : _language(language)
    {
    }

    QString notice(const GuandanTableNotice &notice) const;
    // The action beside a refusal that another copy of this identity holds
    // the place: a new identity, then the join again.
    QString rebuildIdentity() const;

private:
    QString joinRefused(const QString &reason) const;

    TransferLanguage _language;
};

} // namespace vantrel
