#pragma once

#include <QString>

#include <optional>

class TDataNxt;
class UserMessages;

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
    QString trustedCertificate;
};

// The request prefix of a node base URL: the URL followed by "/nxt?".
QString RequestPrefix(const QString &node);

// The warning a commit shows when the secret phrase is not empty and the node is reached over
// plain http on another machine; empty text when there is nothing to warn of.
QString PlainHttpWarning(const QString &node, const QString &secretPhrase);

// Names the PEM file whose certificates alone an https peer may present, for every client: the
// shared one at once, the client objects and the time source from their next request. A path of
// blanks goes back to the system's store. Raises EFileError when the file cannot be read or holds
// no usable certificate; the setting then keeps its old value.
void SetTrustedCertificate(TDataNxt &data, const QString &path);

// Takes the dialog's texts over into the settings, step by step; a conversion failure of
// the row range raises EConvertError and leaves the steps before it in effect (myHttp is
// then not rebuilt). Once the node and the phrase are taken, a plain-http node on another
// machine with a phrase set shows PlainHttpWarning. The trusted certificate comes last: a
// file refused raises EFileError with every other setting taken.
void CommitSettings(TDataNxt &data, const SettingTexts &texts, UserMessages &messages);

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
