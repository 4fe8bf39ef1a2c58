// Compile-time checks of the settings record's layout: hosts in any language pass it by
// address, so its size and the places of its sub-records and large texts are fixed.
#include <cstddef>

#include "RukHTCom.h"

#define RUKHT_AT(type, field, offset) static_assert(offsetof(type, field) == (offset), #type "." #field " has moved")

static_assert(sizeof(ComSet) == 24, "ComSet is six 32-bit fields");
static_assert(sizeof(EditTbl) == 1028, "EditTbl size");
static_assert(sizeof(CsvSet) == 32, "CsvSet is eight 32-bit fields");
static_assert(sizeof(XlsSet) == 552, "XlsSet size");
static_assert(sizeof(MdbSet) == 236, "MdbSet size");
static_assert(sizeof(ComSetting) == 2512, "ComSetting is 2512 bytes");

RUKHT_AT(ComSetting, comset, 8);
RUKHT_AT(ComSetting, comset_perm, 32);
RUKHT_AT(ComSetting, direct, 56);
RUKHT_AT(ComSetting, ht_fname_edit, 72);
RUKHT_AT(ComSetting, ht_fname, 76);
RUKHT_AT(ComSetting, filename_edit, 108);
RUKHT_AT(ComSetting, filename, 124);
RUKHT_AT(ComSetting, dataitem_edit, 636);
RUKHT_AT(ComSetting, selcnt, 652);
RUKHT_AT(ComSetting, edittbl, 656);
RUKHT_AT(ComSetting, csv, 1684);
RUKHT_AT(ComSetting, xls, 1716);
RUKHT_AT(ComSetting, mdb, 2268);
RUKHT_AT(ComSetting, setting, 2504);
RUKHT_AT(ComSetting, autorun, 2508);

RUKHT_AT(EditTbl, itname, 8);
RUKHT_AT(EditTbl, out_itno, 968);
RUKHT_AT(XlsSet, tmplatename, 12);
RUKHT_AT(XlsSet, spsheet, 524);
RUKHT_AT(XlsSet, titlerow, 544);
RUKHT_AT(XlsSet, startrow, 548);
RUKHT_AT(MdbSet, tablename, 12);
RUKHT_AT(MdbSet, uid, 44);
RUKHT_AT(MdbSet, pwd, 108);
RUKHT_AT(MdbSet, dsn, 172);

// Absolute offsets as a host sees them: edittbl.itname 664, edittbl.out_itno 1624,
// xls.tmplatename 1728, mdb.tablename 2280, mdb.uid 2312, mdb.pwd 2376, mdb.dsn 2440.
static_assert(offsetof(ComSetting, edittbl) + offsetof(EditTbl, itname) == 664, "itname");
static_assert(offsetof(ComSetting, edittbl) + offsetof(EditTbl, out_itno) == 1624, "out_itno");
static_assert(offsetof(ComSetting, xls) + offsetof(XlsSet, tmplatename) == 1728, "tmplatename");
static_assert(offsetof(ComSetting, mdb) + offsetof(MdbSet, tablename) == 2280, "tablename");
static_assert(offsetof(ComSetting, mdb) + offsetof(MdbSet, uid) == 2312, "uid");
static_assert(offsetof(ComSetting, mdb) + offsetof(MdbSet, pwd) == 2376, "pwd");
static_assert(offsetof(ComSetting, mdb) + offsetof(MdbSet, dsn) == 2440, "dsn");
