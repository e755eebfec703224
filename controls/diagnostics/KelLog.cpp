#include "KelLog.h"

namespace kellog {
int s_logMask = 0;
void setMask(int mask) { s_logMask = mask; }
const char* filePath() { return ""; }
void write(int, const char*, int, const char*, int, const char*, ...) {}
void writeNoId(int, const char*, int, const char*, const char*, ...) {}
QualifiedName::QualifiedName(const char*) : m_name{} {}
} // namespace kellog
