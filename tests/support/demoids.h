#pragma once

// Ids of the demo seed (testnode/seeds/demo.json). They follow from the seed's fixed times
// and phrases, so they are the same on every run; testnode/README.md lists them too.
namespace demo {

inline constexpr const char *alicePhrase = "zentravo demo alice";
inline constexpr const char *bobPhrase = "zentravo demo bob";
inline constexpr const char *davePhrase = "zentravo demo dave";
inline constexpr const char *alice = "6571360898596077400";
inline constexpr const char *bob = "12717522707984400940";
inline constexpr const char *carol = "5781780936543958748";
inline constexpr const char *dave = "2910304424691132448";

inline constexpr const char *zgold = "8902089645724853452";   // traded three times
inline constexpr const char *zsilver = "16689460171367733642";
inline constexpr const char *zoil = "11579106865307541893";   // never traded
inline constexpr const char *zwheat = "3400171380920302912";  // no description
inline constexpr const char *zcopper = "16186774084503314287"; // bids only, no asks
inline constexpr const char *zticket = "12195434958407494527"; // a euro sign in its description

inline constexpr const char *zgoldAliceAsk = "2685361747445026523"; // 30 left at 300
inline constexpr const char *zgoldDaveAsk = "6474071194934810971";  // 200 at 400
inline constexpr const char *zgoldCarolBid = "5603915366007421489"; // 20 left at 200
inline constexpr const char *zgoldDaveBid = "2596126299926357623";  // 40 at 180

} // namespace demo
