#pragma once

#include <QString>

#include <optional>

class TDataNxt;

// Converts a whole number as the settings dialog does: an optional sign and decimal digits,
// within the signed 32-bit range. Raises EConvertError otherwise.
qint32 StrToInt(const QString &text);

// The node profile that leaving "Asset  Min" chooses: the row for 1 to 8, nothing otherwise.
// Raises EConvertError for a text that is not a whole number.
std::optional<int> NodeProfileFor(const QString &minText);

// The texts of the settings dialog's edits, as typed.
struct SettingTexts
{
    QString node;
    QString account;
    QString secretPhrase;
    QString min;
    QString max;
    QString timeSource;
};

// Takes the dialog's texts over into the settings, step by step; a conversion failure of
// the row range raises EConvertError and leaves the steps before it in effect (myHttp is
// then not rebuilt).
void CommitSettings(TDataNxt &data, const SettingTexts &texts);

// Where the main window's lists come from: the node its requests go to (the request prefix) and
// the account whose transactions it lists.
struct ListSources
{
    QString myHttp;
    QString account;
};

ListSources ListSourcesOf(const TDataNxt &data);

// The lists that start anew after a settings commit, by what it changed. A commit that fails part
// way counts too: the settings it took before the failure are in use.
enum class ListsAnew {
    None,
    Transactions, // the account changed
    All,          // the node changed: assets, order books and transactions
};

ListsAnew ListsToStartAnew(const ListSources &before, const ListSources &after);
