#pragma once

namespace custaddr {

// Location numbers printed by the general error line: one fixed number per
// step that can fail, so an error report points at one place.
namespace location {
inline constexpr int kConfiguration = 10;  // closing handle 1, opening DISKDRVE, its first line and end test
inline constexpr int kColours = 20;
inline constexpr int kCommandLine = 30;
inline constexpr int kOpeningScreen = 40;
inline constexpr int kBillingCodePrompt = 50;
inline constexpr int kPrerequisiteTests = 60;
inline constexpr int kOpenAddressFile = 70;
inline constexpr int kReadAddressHeader = 80;
inline constexpr int kOpenKeyFile = 90;
inline constexpr int kAlignAddressHeader = 100;
inline constexpr int kOpenAgeingFile = 110;
inline constexpr int kPeriodDateLabel = 120;
inline constexpr int kFinishInterruptedWrites = 125;  // what a write cut off left, finished or reclaimed
inline constexpr int kLoadNameIndex = 130;
inline constexpr int kOpenSummaryFile = 140;
inline constexpr int kMissingAddressFile = 150;
inline constexpr int kNewAddressFile = 160;
inline constexpr int kMissingKeyFile = 170;
inline constexpr int kNewKeyFile = 180;
inline constexpr int kModuleMenu = 190;
inline constexpr int kLeavingModule = 200;  // the sort and the key-file rewrite on the way out
inline constexpr int kChain = 210;
inline constexpr int kErrorTrap = 220;
inline constexpr int kAddBillingNames = 230;  // the billing-name prompt and its existence check
inline constexpr int kNewAddress = 240;
inline constexpr int kAddEntryScreen = 250;
inline constexpr int kCommitNewClient = 260;
inline constexpr int kAddressCopy = 270;
inline constexpr int kLookUpPrompt = 400;
inline constexpr int kLookUpName = 410;
inline constexpr int kShowEntry = 420;
inline constexpr int kEntryKeys = 430;  // the entry screen's keys, the re-sort of SPACE and P
inline constexpr int kCompleteBrowse = 440;
inline constexpr int kChangeEntry = 450;
inline constexpr int kBalanceScreen = 460;
inline constexpr int kDeleteBillingName = 470;
inline constexpr int kEraseAddress = 480;
inline constexpr int kRemoveDamagedEntry = 490;
inline constexpr int kPrintMenu = 710;
inline constexpr int kBillingNamePrintout = 720;
inline constexpr int kAddressPrintout = 730;
}  // namespace location

}  // namespace custaddr
