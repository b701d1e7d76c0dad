; SPDX-License-Identifier: GPL-3.0-or-later
;
; INT 13h spy for the boot tests: an option ROM (qemu -option-rom) that the
; BIOS runs during its start-up. It hooks INT 13h and counts, in the BIOS's
; inter-application area at 0000:04F0, the calls that read by CHS (AH=02h),
; read by LBA (AH=42h), check for the extensions (AH=41h) and ask for the
; geometry (AH=08h), leaving out the calls the BIOS makes itself (code from
; segment C000h up, such as its load of the MBR). The stand-ins report the
; counts, so a test sees which way a boot read the disk.
;
; Assembled with -D HIDE_EXTENSIONS it also plays a BIOS without INT 13h
; extensions: AH=41h to 48h fail with AH=01h (invalid function).
;
; The test sets the ROM's checksum byte (the last one) before use.

        bits 16
        cpu 386

SPY_AREA        equ 0x4F0
SPY_OLD         equ SPY_AREA + 0    ; dword: the BIOS's INT 13h vector
SPY_CHS         equ SPY_AREA + 4    ; word counts
SPY_LBA         equ SPY_AREA + 6
SPY_EXTCHECK    equ SPY_AREA + 8
SPY_PARAMS      equ SPY_AREA + 10
SPY_MARK        equ SPY_AREA + 12   ; 'SP' once installed
%ifdef HIDE_EXTENSIONS
MARK            equ 'SH'            ; spy that hides the extensions
%else
MARK            equ 'SP'
%endif
INT13_VECTOR    equ 0x13 * 4
ROM_SIZE        equ 512

        org 0

        db 0x55, 0xAA               ; option ROM signature
        db ROM_SIZE / 512           ; size in 512-byte blocks
        jmp Init                    ; the BIOS far-calls offset 3

; ---------------------------------------------------------------------------
; Init: install the hook. Far-called by the BIOS; returns with RETF.
; Changes nothing the BIOS can see besides the vector and the area.
; ---------------------------------------------------------------------------
Init:
        pushad
        push ds
        xor ax, ax
        mov ds, ax
        mov eax, [INT13_VECTOR]
        mov [SPY_OLD], eax
        mov [cs:oldVector], eax
        mov word [INT13_VECTOR], Hook
        mov [INT13_VECTOR + 2], cs
        xor ax, ax
        mov [SPY_CHS], ax
        mov [SPY_LBA], ax
        mov [SPY_EXTCHECK], ax
        mov [SPY_PARAMS], ax
        mov word [SPY_MARK], MARK
        pop ds
        popad
        retf

; ---------------------------------------------------------------------------
; Hook: count the call, then hand it to the BIOS (or refuse it).
; ---------------------------------------------------------------------------
Hook:
        push ds
        push bx
        push bp
        push 0
        pop ds
        mov bp, sp
        cmp word [bp+8], 0xC000     ; the caller's CS: the BIOS's own calls
        jae .counted                ; (loading the MBR) are not counted
        mov bx, SPY_CHS
        cmp ah, 0x02
        je .count
        mov bx, SPY_LBA
        cmp ah, 0x42
        je .count
        mov bx, SPY_EXTCHECK
        cmp ah, 0x41
        je .count
        mov bx, SPY_PARAMS
        cmp ah, 0x08
        jne .counted
.count:
        inc word [bx]
.counted:
%ifdef HIDE_EXTENSIONS
        cmp ah, 0x41
        jb .chain
        cmp ah, 0x48
        ja .chain
        pop bp
        pop bx
        pop ds
        mov ah, 0x01                ; invalid function
        sti
        stc
        retf 2                      ; drop the caller's flags, keep CF
.chain:
%endif
        pop bp
        pop bx
        pop ds
        jmp far [cs:oldVector]

; The BIOS vector, copied here at Init (the ROM is still writable then) so
; the hook can chain without a free register.
oldVector       dd 0

        times ROM_SIZE - 1 - ($ - $$) db 0
        db 0                        ; checksum, set by the test
