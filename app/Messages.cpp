/*
 * Turns the ending of a run into one message for the user, in English or in Japanese. Ending
 * chooses the sentence by Kind and then adds, where they apply, the reason, what the file now
 * holds and the advice, which come from tables indexed by the number of their enum value. TText
 * carries the language and the path and does the joining, because the two languages order and
 * separate these parts differently. No state is kept and no file is touched: the text depends on
 * the arguments alone.
 */
#include "Messages.h"

#include <array>
#include <cstddef>

namespace Messages {

namespace {

using Session::TCause;
using Session::TKind;
using Session::TLeft;

// The tables fill this with string literals, so views handed on from them stay valid for the whole
// run of the program.
struct TWords {
  std::string_view English, Japanese;
};

// Why, by cause: English after a colon, Japanese before "ため、".
constexpr std::array<TWords, 12> kWhy{{
    {"", ""},                                              // None
    {"the file is read-only", "ファイルが読み取り専用の"}, // ReadOnly
    {"you have no permission for the file",
     "このファイルへのアクセスが許可されていない"},                            // NoPermission
    {"the folder may not be written", "フォルダに書き込みが許可されていない"}, // FolderNotWritable
    {"another program has the file open", "ほかのプログラムがファイルを開いている"}, // InUse
    {"the disk is full (or a limit of the file's size is reached)",
     "ディスクがいっぱい（またはファイルの大きさの上限）の"}, // DiskFull
    {"a folder stands at that path, not a file",
     "その場所にあるのがファイルではなくフォルダの"},                               // IsFolder
    {"the path is too long", "ファイルの場所（パス）が長すぎる"},                   // PathTooLong
    {"it is a pipe or a device, not a file", "ファイルではなくパイプかデバイスの"}, // NotRegular
    {"a number in it is too large", "大きすぎる数がある"}, // NumberTooLarge
    {"there was not enough memory", "メモリが足りない"},   // OutOfMemory
    {"", ""},                                              // Other
}};

// What the user can do, by cause.
constexpr std::array<TWords, 12> kWhatToDo{{
    {"", ""},
    {"clear its read-only attribute (or give it write permission) and run pimoro again",
     "読み取り専用を外してから、もう一度実行してください。"},
    {"ask the file's owner or an administrator for permission, or put pimoro in a folder of your "
     "own, and run it again",
     "ファイルの持ち主か管理者に許可してもらうか、自分のフォルダにプログラムを置いてから、もう一度"
     "実行"
     "してください。"},
    {"put pimoro in a folder you may write to (not under C:\\Program Files) and run it again",
     "書き込めるフォルダ（C:\\Program Files "
     "の下ではないところ）にプログラムを置いてから、もう一度実行"
     "してください。"},
    {"wait until that program closes the file, then run pimoro again",
     "そのプログラムがファイルを閉じるのを待って、もう一度実行してください。"},
    {"make room on the disk and run pimoro again",
     "ディスクの空きを増やしてから、もう一度実行してください。"},
    {"move or rename that folder and run pimoro again",
     "そのフォルダを移すか名前を変えてから、もう一度実行してください。"},
    {"put pimoro in a folder with a shorter path and run it again",
     "もっと短いパスのフォルダにプログラムを置いてから、もう一度実行してください。"},
    {"remove what stands there and run pimoro again",
     "それを取り除いてから、もう一度実行してください。"},
    {"select the elements again in the CAD program and run pimoro again",
     "CAD で図形を選び直してから、もう一度実行してください。"},
    {"close other programs or select fewer elements, and run pimoro again",
     "ほかのプログラムを閉じるか、選ぶ図形を減らしてから、もう一度実行してください。"},
    {"run pimoro again; if it fails the same way, check the file and its folder",
     "もう一度実行してください。同じように失敗するときは、ファイルとフォルダを確かめてください。"},
}};

// What the file holds, by TLeft.
constexpr std::array<TWords, 5> kLeft{{
    {"the file holds the result", "ファイルには結果が入っています。"},
    {"the file now holds \"hq\", so the drawing stays as it is",
     "ファイルは hq になり、図面は変更されません。"},
    {"the file still holds the selection as it was, so the drawing stays as it is",
     "ファイルには CAD が書き出した選択図形がそのまま残っています。図面は変更されません。"},
    {"no file is left there, and the drawing is not changed",
     "ファイルは残っていません。図面は変更されません。"},
    {"nothing was written there, and the drawing is not changed",
     "何も書き込んでいません。図面は変更されません。"},
}};

// Takes the place of the kWhatToDo advice while a box offers Retry. "That program" refers back to
// the reason given for InUse, so the text fits only an ending with that cause.
constexpr TWords kRetry{
    "choose Retry once that program has closed it; Cancel leaves the drawing as it is",
    "そのプログラムがファイルを閉じるのを待って［再試行］を押してください。［キャンセル］で終えると"
    "図面"
    "は変更されません。"};

// Binds language and path for one call of Ending. Path is only a view, so the caller's string must
// outlive the object.
struct TText {
  TLanguage Language;
  std::string_view Path;
  // Returns a view, so a table entry costs no new string. The overload below returns a string of
  // its own, which lets its pieces be joined with +.
  std::string_view Say(TWords words) const {
    return Language == TLanguage::Japanese ? words.Japanese : words.English;
  }
  std::string Say(std::string_view english, std::string_view japanese) const {
    return std::string(Say(TWords{english, japanese}));
  }
  std::string Quoted() const { return Say("\"", "「") + std::string(Path) + Say("\"", "」"); }
  // "why, head (system text)." in Japanese; "head: why" in English.
  std::string Failed(std::string_view head, TCause cause, std::string_view systemText) const {
    // The number of the cause is the index, and it is not checked: entries must stand in the order
    // of TCause, and a new cause needs its place in both kWhy and kWhatToDo.
    const auto why = kWhy[static_cast<std::size_t>(cause)];
    if (Language == TLanguage::Japanese) {
      // The reason leads in Japanese and trails in English. For InUse and a head H, this branch
      // gives "ほかのプログラムがファイルを開いているため、H。" and the one below "H: another program has the file open".
      std::string text =
          why.Japanese.empty() ? std::string() : std::string(why.Japanese) + "ため、";
      text.append(head);
      // The system's words are used only where the table has no reason, as with Other; with
      // neither, the head alone becomes the sentence.
      if (!why.Japanese.empty() || systemText.empty())
        return text + "。";
      return text + "（" + std::string(systemText) + "）。";
    }
    // The same preference in English; when both are empty the colon is dropped as well.
    const std::string_view reason = why.English.empty() ? systemText : why.English;
    return std::string(head) + (reason.empty() ? "" : ": ") + std::string(reason);
  }
  // English parts joined by "; ", Japanese sentences one after the other.
  std::string Then(std::string text, std::string_view more) const {
    // An empty addition must not leave a separator dangling; the advice for None is one such.
    if (more.empty())
      return text;
    return text + (Language == TLanguage::Japanese ? "" : "; ") + std::string(more);
  }
};

} // namespace

std::string Ending(const Session::TEnding& e, std::string_view path, TLanguage language,
                   bool offerRetry) {
  const TText t{language, path};
  const auto whatToDo = [&](TCause cause) {
    return t.Say(kWhatToDo[static_cast<std::size_t>(cause)]);
  };
  // Looked up for each kind, even those whose text does not use it, so e.Left must hold a valid
  // TLeft at all times. The entries of kLeft follow the order of that enum.
  const std::string_view left = t.Say(kLeft[static_cast<std::size_t>(e.Left)]);
  switch (e.Kind) {
  case TKind::Written:
  case TKind::Cancelled:
    return {};
  case TKind::Missing:
    return t.Say("there is no exchange file ", "交換ファイル") + t.Quoted() +
           t.Say("", "がありません。");
  case TKind::NotRead: {
    const std::string head =
        t.Say("the selection in ", "ファイル") + t.Quoted() +
        t.Say(e.Partly ? " could not be read to its end" : " could not be read",
              e.Partly ? "の選択図形を最後まで読み込めませんでした"
                       : "の選択図形を読み込めませんでした");
    std::string text = t.Failed(head, e.Cause, e.SystemText);
    // Two failures are told one after the other. When both have the same cause, None and an empty
    // system text are passed, so the reason is not said twice.
    if (e.AnswerFailed)
      text = t.Then(text, t.Failed(t.Say("and \"hq\" could not be written into it either",
                                         "hq も書き込めませんでした"),
                                   e.AnswerCause == e.Cause ? TCause::None : e.AnswerCause,
                                   e.AnswerCause == e.Cause ? "" : e.AnswerSystemText));
    text = t.Then(text, left);
    // What kept "hq" out of the file decides the advice, unless that cause is Other, which has
    // only general advice; then the cause of the read does. With NumberTooLarge for the read and
    // InUse for the answer, the user is told to wait until that program closes the file.
    return t.Then(
        text, whatToDo(e.AnswerFailed && e.AnswerCause != TCause::Other ? e.AnswerCause : e.Cause));
  }
  case TKind::OutOfMemory: {
    // Does not go through Failed, because this sentence already names the reason.
    std::string text = t.Say("there was not enough memory to convert the selection",
                             "メモリが足りなくなり、変換できませんでした。");
    if (e.AnswerFailed)
      text = t.Then(text, t.Failed(t.Say("and \"hq\" could not be written into ", "hq もファイル") +
                                       t.Quoted() + t.Say("", "に書き込めませんでした"),
                                   e.AnswerCause, e.AnswerSystemText));
    text = t.Then(text, left);
    // The advice stays with memory even when "hq" failed for another cause, which the text has
    // named by then.
    return t.Then(text, whatToDo(TCause::OutOfMemory));
  }
  // This text says by itself what became of the file and what to do, so neither left nor an entry
  // of kWhatToDo is added.
  case TKind::NotTheFileRead:
    return t.Say("", "交換ファイル") + t.Quoted() +
           t.Say(" is no longer the file that was read (another file was put in its place), so "
                 "nothing was written there and that file is left as it is; start the command "
                 "again from the CAD program",
                 "は、読み込んだ後で別のファイルに替わっていたため、何も書き込まず、そのファイルは"
                 "そのままにしました。CAD からもう一度コマンドを実行してください。");
  case TKind::NotWritten:
  case TKind::CancelNotWritten: {
    // The two kinds differ only in what failed to reach the file; reason, state of the file and
    // advice are put together alike.
    const bool result = e.Kind == TKind::NotWritten;
    const std::string head = t.Say(result ? "the result could not be written into "
                                          : "\"hq\" could not be written into ",
                                   result ? "結果をファイル" : "キャンセルの hq をファイル") +
                             t.Quoted() + t.Say("", "に書き込めませんでした");
    const std::string text = t.Then(t.Failed(head, e.Cause, e.SystemText), left);
    return t.Then(text, offerRetry ? t.Say(kRetry) : whatToDo(e.Cause));
  }
  }
  // Reached only by a Kind outside the enumerators, since each case above returns.
  return {};
}

} // namespace Messages
