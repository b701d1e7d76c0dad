; SPDX-License-Identifier: GPL-3.0-or-later
;
; FAT32 boot code written at format time: the boot sector's bytes 90-509 and
; the second boot code sector. The volume has no system yet; the first
; sector says so, the second holds nothing but its signature.

        bits 16
        cpu 386

%include "bootdefs.inc"

        org BOOT_ADDR
        times FAT32_CODE db 0       ; the BPB comes from the volume

%include "notbootable.inc"

        SLOT_END 510, FAT32 format-time boot code
        dw BOOT_SIG

        SLOT_END 1022, FAT32 format-time second sector
        dw BOOT_SIG
