/* Resource numbers shared by the resource script and the form declarations. */
#ifndef VANTORIX_RESOURCE_IDS_H
#define VANTORIX_RESOURCE_IDS_H

#define IDI_VANTORIX 1 /* the program's icon: 32x32 and 16x16, 16 colours */
#define IDB_LOGO 2     /* the splash logo: 256x243, 24-bit */

#endif
