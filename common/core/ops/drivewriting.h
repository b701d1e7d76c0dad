// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class CDiskDrive;
class UserInterface;

// The steps around writing raw sectors to a drive that the write and erase
// operations share.

// Opens the drive for reading and writing (the protection of the running
// system's disk refuses here, before anything is touched) and unmounts every
// volume on it, so that no mounted file system is written under its feet; a
// logical drive is then claimed again. 0, or -1 with the drive's text: the open
// was refused or failed, or a volume could not be unmounted (it is busy) and
// nothing has been written. Each volume unmounted is named to `ui`, as a note.
int OpenDriveForWriting(CDiskDrive& drive, UserInterface& ui);

// After the last block: makes the system read the new partition table and
// unmounts what it may have mounted meanwhile (a removable disk's volumes), as
// the drive's own steps say. 0; 1 when the system could not read the new table
// because a partition is held open elsewhere (the sectors are written: a
// warning, not a failure); or -1 with the drive's text. The drive stays open.
int FinishDriveWriting(CDiskDrive& drive);

// The warning for a result of 1 from FinishDriveWriting.
void TellPartitionsShowLater(UserInterface& ui, const CDiskDrive& drive);
