// The few operating system services the launch needs, one room for each
// thing they touch. Each room is a header of platform/ with its Windows
// implementation beside it (<room>_win32.cpp); the tests give their own.
#pragma once

#include "platform/background_program.h"
#include "platform/clock.h"
#include "platform/code_page.h"
#include "platform/file_find.h"
#include "platform/file_io.h"
#include "platform/file_lock.h"
#include "platform/folders.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/registry.h"
