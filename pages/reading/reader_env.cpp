// The reading pages' view of the application.
#include "pages/reading/reader_env.h"

tagReaderEnv& ReaderEnv() {
  static tagReaderEnv env;
  return env;
}
