// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/settings/selfexedefaults.h"

namespace selfexe_defaults {

// Adjacent literals join with nothing added between them, so each piece must carry its own spaces,
// as the break between "MERCHANTABILITY, " and "FITNESS" shows; the comments between pieces are
// not part of the text. The quotes around AS IS are escaped with backslashes. Paragraphs are
// separated by CR LF CR LF, and each numbered heading ends with one CR LF before its body. The
// header declares the view extern and this is its only definition. The initializer is a constant
// expression, so the view is set before any dynamic initialisation elsewhere reads it, and it
// refers to a literal that lasts for the whole program.
const std::string_view kLicenseText =
    // The disclaimer of warranty and liability.
    "THIS SELF-EXTRACTING IMAGE FILE AND THE DISK IMAGE IT CONTAINS ARE PROVIDED \"AS IS\", WITHOUT WARRANTY "
    "OF ANY KIND, EXPRESS OR IMPLIED, INCLUDING BUT NOT LIMITED TO THE IMPLIED WARRANTIES OF "
    "MERCHANTABILITY, "
    "FITNESS FOR A PARTICULAR PURPOSE AND NON-INFRINGEMENT. THE ENTIRE RISK AS TO THE QUALITY AND "
    "PERFORMANCE "
    "OF THE SOFTWARE, OF THE DISK IMAGE AND OF ANY DISK CREATED WITH THEM IS WITH YOU. SHOULD THEY PROVE "
    "DEFECTIVE, YOU ASSUME THE COST OF ALL NECESSARY SERVICING, REPAIR OR CORRECTION.\r\n\r\n"
    "IN NO EVENT SHALL THE AUTHOR OR ANY DISTRIBUTOR OF THIS FILE BE LIABLE FOR ANY DIRECT, INDIRECT, "
    "INCIDENTAL, SPECIAL, EXEMPLARY OR CONSEQUENTIAL DAMAGES (INCLUDING, BUT NOT LIMITED TO, LOSS OF DATA, "
    "LOSS OF PROFITS, BUSINESS INTERRUPTION OR THE COST OF REPLACEMENT GOODS OR SERVICES), HOWEVER CAUSED "
    "AND "
    "ON ANY THEORY OF LIABILITY, WHETHER IN CONTRACT, STRICT LIABILITY OR TORT (INCLUDING NEGLIGENCE OR "
    "OTHERWISE), ARISING IN ANY WAY OUT OF THE USE OF OR THE INABILITY TO USE THIS FILE, EVEN IF ADVISED OF "
    "THE POSSIBILITY OF SUCH DAMAGE.\r\n\r\n"
    "WRITING AN IMAGE TO A DISK REPLACES EVERYTHING THAT IS STORED ON THAT DISK. IT IS YOUR RESPONSIBILITY "
    "TO "
    "CHOOSE THE RIGHT DISK AND TO KEEP A COPY OF ANY DATA YOU WANT TO KEEP BEFORE YOU CONTINUE.\r\n\r\n"
    // Support and suitability of use.
    "1. SUPPORT\r\n"
    "Support for this self-extracting image file, if any, is offered through the web site at "
    "https://www.example.org/. The author may change or end such support at any time and without notice. "
    "This agreement promises no other form of support, and no updates, corrections or new versions.\r\n\r\n"
    "2. SUITABILITY OF USE\r\n"
    "You alone decide whether this self-extracting image file and the disk image it contains suit your "
    "purposes, and you alone are responsible for the results of using them. The software is not designed or "
    "intended for use in environments where its failure could lead to death, personal injury or severe "
    "damage to property or to the environment, and you may not use it in such environments. Check every disk "
    "created with it before you rely on it.\r\n\r\n"
    "3. USE AND COPIES\r\n"
    "You may run this self-extracting image file on any number of computers and create any number of disks "
    "with it for your own use. You may make copies of the file for backup purposes. You may not sell, rent "
    "or "
    "lease the disk image it contains, or pass it on in changed form, without the written permission of its "
    "author.\r\n\r\n"
    // Termination and general provisions.
    "4. TERMINATION\r\n"
    "This agreement is effective until it is terminated. It terminates automatically if you fail to comply "
    "with any of its terms. On termination you must stop using the self-extracting image file and destroy "
    "every copy of it that you hold, together with every disk created with it.\r\n\r\n"
    "5. GENERAL PROVISIONS\r\n"
    "This agreement is the entire agreement between you and the author concerning this self-extracting image "
    "file and replaces any earlier understanding, whether written or oral. If any provision of this "
    "agreement "
    "is found to be unenforceable, that provision shall be enforced to the greatest extent permitted and the "
    "remaining provisions shall remain in full force and effect. A failure or delay in enforcing any right "
    "under this agreement does not waive that right. This agreement may only be changed in writing, signed "
    "by "
    "the author. Headings are for convenience only and do not change the meaning of any provision.\r\n\r\n"
    "By choosing to accept this agreement you confirm that you have read it, that you understand it and that "
    "you agree to be bound by its terms. If you do not agree, choose not to accept it: the wizard will then "
    "end without changing any disk.";

// Two literals are joined into one sentence; the first ends with a space so the words do not run
// together. Unlike the licence it has no CR LF. Its declaration in the header is extern, so code
// in other files sees only the view. Like the licence it is constant-initialised from a literal
// that lives for the whole program.
const std::string_view kRightsNotice =
    "Skerrow is free software of the Dravelon project: you may share and change it under the GNU General "
    "Public License 3 or later.";

} // namespace selfexe_defaults
