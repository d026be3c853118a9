// The portal's result codes and the messages the channel shows for them, as one table of data.
#include <cstdio>
#include <mutex>
#include <string>

#include "portal/portal_channel.h"

namespace {

// Turns a numeric result code into a message and, where needed, a display mode. A lookup scans the
// table from the start and takes the first row with the code; a row without its own message gets a
// generic text containing the code, and a code without a row gets one fixed text. The generic
// texts are all built together the first time one is needed and are only read afterwards. Returned
// pointers refer to storage that lasts as long as the program, so callers must not free them.
struct ResultCodeEntry {
  // Must be unique in the table, since the search stops at the first match and a second row with
  // the same code would never be reached.
  int code;
  const char16_t* message;  // null: the generic network text with the code
  int mode;                 // 1 timed message of 3000 ms, 2 message box with "确定"
};

// The rows ascend by code, but the linear search does not depend on it. The row's position does
// matter within a lookup, because GenericText uses the same index. A new row needs no other
// change, as the sizes are computed from the table.
const ResultCodeEntry ResultCodeTable[] = {
    {0, u"成功", 1},
    {1, u"业务不可用", 1},
    {2, u"订购关系不存在", 1},
    {3, u"用户系统忙,稍后再试.", 1},
    {9, u"错误信息", 1},
    {401, nullptr, 1},
    {404, nullptr, 1},
    {500, nullptr, 1},
    {2001, u"协议版本不支持", 1},
    {2002, u"非法用户标识", 1},
    {2003, u"非法的客户端", 1},
    {2004, u"非法请求", 1},
    {2005, u"请求参数缺失", 1},
    {2006, u"无效参数", 1},
    {2007, u"不支持的操作", 1},
    {2008, u"网络异常,请稍后重试", 1},
    {2009, u"不支持用户信息参数", 1},
    {2010, u"无效手机号码", 1},
    {2011, u"尚未绑定墨舟阅读器", 1},
    {2012, nullptr, 1},
    {2013, nullptr, 1},
    {2014, nullptr, 1},
    {2015, u"无效时间格式", 1},
    {2016, u"书包退订失败,请稍后重试", 1},
    {2017, u"重复记录", 1},
    {2018, u"该书签已存在", 1},
    {2019, u"重复收藏", 1},
    {2020, u"重复预订更新", 1},
    {2021, u"您还未预订该书", 1},
    {2022, u"您已订购本分册,无需重复订购", 1},
    {2023, u"您已成功办理，无需重复订购", 1},
    {2024, u"退订书包失败,请稍后重试", 1},
    {2025, u"尊敬的用户,该书包特权本月仍有效,请下月再订购.", 1},
    {2026, u"尊敬的用户,您已经成功退订本书包.", 1},
    {2027, u"本业务当前免费,无需订购.", 1},
    {2028, u"重复送花", 1},
    {2029, u"推荐已达今日上限", 1},
    {2030, u"您已是会员", 1},
    {2031, u"您不是会员", 1},
    {2033, u"暂不支持本促销产品", 1},
    {2034, u"本书今日推荐已达上限", 1},
    {2036, nullptr, 1},
    {2040, u"包月已办理,无需重复订购.", 1},
    {2041, u"章节数不足,请单章订购.", 1},
    {2042, u"本书尚未完结,暂不支持订购全部章节", 1},
    {2043, u"您刚订购本书包,请4小时后退订.", 1},
    {2044, u"您刚退订本书包,请4小时后订购.", 1},
    {2045, u"本书正在审核中,暂无法阅读,敬请谅解.", 1},
    {2046, u"您已经购买该促销包内所有图书,无需订购.", 1},
    {2047, nullptr, 1},
    {2048, u"您对本书的献花次数已达上限", 1},
    {2100, nullptr, 1},
    {2999, nullptr, 1},
    {3001, nullptr, 1},
    {3002, nullptr, 1},
    {3003, nullptr, 1},
    {3004, nullptr, 1},
    {3010, nullptr, 1},
    {3011, u"反馈失败,请稍后重试", 1},
    {3101, u"操作失败,请稍后重试", 1},
    {3102, u"操作失败,请稍后重试", 1},
    {3103, u"本书签不存在,请刷新", 2},
    {3104, u"本书签不存在,请刷新", 2},
    {3105, u"本书签不存在,请刷新", 1},
    {3106, u"操作失败,请稍后重试", 1},
    {3107, u"请求失败,请稍后重试", 1},
    {3109, u"", 1},
    {3114, u"", 1},
    {3115, u"下载失败,请稍后重试", 1},
    {3119, u"资费查询失败,请稍后重试", 2},
    {3121, nullptr, 1},
    {3122, u"", 1},
    {3123, u"添加书签失败,请稍后重试", 1},
    {3124, u"重复添加书签", 1},
    {3125, u"书签数量超过上限", 1},
    {3999, nullptr, 1},
    {4001, u"用户鉴权失败,请稍后重试", 1},
    {4002, u"用户注册失败,请稍后重试", 1},
    {4003, nullptr, 1},
    {4004, u"网络异常(4004),请稍后重试.", 1},
    {6000, nullptr, 1},
    {6100, u"顶驳自己评论无效", 1},
    {6101, u"顶驳数已达上限", 1},
    {6102, u"顶/驳失败,请稍后重试", 1},
    {6103, u"", 1},
    {6104, u"评论内容为空", 1},
    {6201, u"本月本书包图书下载已达上限", 1},
    {6202, nullptr, 1},
    {6301, u"阅读消息失败,请稍后重试", 1},
    {6403, u"资费查询失败,请稍后重试", 1},
    {6404, u"清空消息失败,请稍后重试", 1},
    {6405, u"墨舟阅读器解绑失败,请稍后重试", 1},
    {6406, u"解绑请求已受理,请稍后查收解绑消息.", 1},
    {6407, u"本号码尚未绑定墨舟阅读器", 1},
    {7000, u"未检测到新版本", 1},
    {7004, u"添加收藏失败,请稍后重试", 1},
    {7005, u"清空收藏失败,请稍后重试", 1},
    {7006, u"删除收藏失败,请稍后重试", 1},
    {7007, nullptr, 1},
    {7009, nullptr, 1},
    {7010, u"预订更新失败,请稍后重试", 1},
    {7011, u"取消预订更新失败,请稍后重试", 1},
    {7012, u"查询用户信息失败,请稍后重试", 1},
    {7013, u"修改用户信息失败,请稍后重试", 1},
    {7015, u"该昵称已存在", 1},
    {7016, u"未检测到新版本", 1},
    {7017, nullptr, 1},
    {7018, u"收藏数已达上限", 1},
    {7019, u"预订更新数已达上限", 1},
    {7020, u"推荐次数已达今日上限", 1},
    {7021, u"推荐失败,请稍后重试", 1},
    {7022, u"该好友推荐已达今日上限", 1},
    {7023, u"预订更新提醒设置失败,请稍后重试", 1},
    {7030, nullptr, 1},
    {7031, u"请输入青禾通信手机号码", 1},
    {7032, u"请输入青禾通信手机号码", 1},
    {7033, u"请输入青禾通信手机号码", 1},
    {7034, u"赠送失败,请稍后重试", 1},
    {7035, nullptr, 1},
    {7036, nullptr, 1},
    {7037, nullptr, 1},
    {7038, u"主题正在更新中,敬请期待", 1},
    {7039, nullptr, 1},
    {7042, u"记录下载反馈话单失败", 1},
};

// For codes without a row: 404 is listed and gets a generic text with its number, while 402 is not
// listed and gets this one.
const char16_t kUnknownCode[] = u"未知服务器错误";

// The generic texts "网络异常(<code>),请稍后重试" are made once, on first use, and live as long as
// the program.
const char16_t* GenericText(size_t index) {
  // One slot per table row. Slots of rows that have their own message stay empty, and
  // GetResultMessage does not ask for them.
  static std::u16string texts[sizeof(ResultCodeTable) / sizeof(ResultCodeTable[0])];
  static std::once_flag once;
  // Threads that arrive during the first fill wait for it to finish. The strings do not change
  // afterwards, so they can be read without a lock and their c_str pointers stay valid.
  std::call_once(once, [] {
    for (size_t i = 0; i < sizeof(ResultCodeTable) / sizeof(ResultCodeTable[0]); ++i) {
      if (ResultCodeTable[i].message) continue;
      std::string code = std::to_string(ResultCodeTable[i].code);
      // The row for 404, for example, gets "网络异常(404),请稍后重试".
      texts[i] = u"网络异常(" + std::u16string(code.begin(), code.end()) + u"),请稍后重试";
    }
  });
  return texts[index].c_str();
}

}  // namespace

// Writes *mode only when the row's mode is 2, so the caller must set its default beforehand. With
// *mode preset to 1, code 3103 changes it to 2, while 3105 and unlisted codes leave it at 1. A
// null mode is allowed.
const char16_t* GetResultMessage(int code, int* mode) {
  for (size_t i = 0; i < sizeof(ResultCodeTable) / sizeof(ResultCodeTable[0]); ++i) {
    if (ResultCodeTable[i].code != code) continue;
    if (ResultCodeTable[i].mode == 2 && mode) *mode = 2;
    return ResultCodeTable[i].message ? ResultCodeTable[i].message : GenericText(i);
  }
  return kUnknownCode;
}

const char16_t* GetResultText(int code) { return GetResultMessage(code, nullptr); }
