#include <gtest/gtest.h>

#include "errors/Error.h"

TEST(Error, FileOpenErrorNamesThePath) {
  // Paths are UTF-16: also characters the ANSI code page lacks come through.
  const errors::FileOpenError error(u"C:\\表\\café\\한글😀.dat");
  EXPECT_EQ(error.Message(), u"ファイル C:\\表\\café\\한글😀.dat は開けません");
  EXPECT_STREQ(error.what(), "ファイル C:\\表\\café\\한글😀.dat は開けません");
  EXPECT_EQ(error.Argument(), u"C:\\表\\café\\한글😀.dat");
}

TEST(Error, FixedMessages) {
  EXPECT_EQ(errors::OutOfMemoryError().Message(), u"メモリが足りません");
  EXPECT_EQ(errors::InterfaceNotSupportedError().Message(), u"Interface はサポートされていません");
  const errors::ComError com(static_cast<long>(0x80040154), "クラスが登録されていません");
  EXPECT_EQ(com.Code(), static_cast<long>(0x80040154));
  EXPECT_EQ(com.Message(), u"クラスが登録されていません");
}

TEST(Error, ArgumentIsNotAFormat) {
  // A "%s" inside the path is text, not a second placeholder.
  const errors::FileOpenError error(u"a%sb");
  EXPECT_EQ(error.Message(), u"ファイル a%sb は開けません");
}
